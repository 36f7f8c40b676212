// A cue sheet libcdio can parse in place of one it cannot: libcdio's parser
// fails on the byte-order mark some editors put before a UTF-8 sheet. The
// stand-in is the sheet without its mark, in a private temporary folder,
// under the same base name and beside a link to the original .bin (libcdio
// reads the .bin of the cue sheet's base name). The folder goes with the
// object, so the object must outlive the libcdio handle opened on it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

class TCueStandIn {
public:
    TCueStandIn(const TCueStandIn&) = delete;
    TCueStandIn& operator=(const TCueStandIn&) = delete;
    ~TCueStandIn();

    // A stand-in for `cuePath` when the sheet starts with a UTF-8 byte-order
    // mark; null when it does not, or when the stand-in cannot be written.
    static std::unique_ptr<TCueStandIn> ForSheet(const std::string& cuePath, const std::string& binPath);

    // Owns `folder` (removed with its contents) holding the sheet `cuePath`.
    TCueStandIn(std::filesystem::path folder, std::filesystem::path cuePath)
        : folder_(std::move(folder)), cuePath_(std::move(cuePath)) {}

    std::string CuePath() const { return cuePath_.string(); }

private:
    std::filesystem::path folder_;
    std::filesystem::path cuePath_;
};
