// Which family of Windows the system runs on, as the CD-ripper library's
// settings need to know. Behind an interface so that tests can answer for a
// Windows system; Linux belongs to neither family.
#pragma once

enum class TPlatformFamily { None, Windows9x, WindowsNT };

class TPlatformFamilyQuery {
public:
    virtual ~TPlatformFamilyQuery() = default;
    virtual TPlatformFamily GetPlatformFamily() const = 0;
};

// This system's answer: neither family.
class TSystemPlatformFamily : public TPlatformFamilyQuery {
public:
    TPlatformFamily GetPlatformFamily() const override { return TPlatformFamily::None; }
};
