// The outside libraries every program loads before it creates any component,
// in one documented order, and frees when it ends.
//
// Load order: libFLAC, Monkey's Audio (libMACDll), libogg, libvorbis,
// libvorbisenc, libvorbisfile, then the decoders the file readers use
// (libFLAC's decoder, Monkey's Audio's decompressor, libmpg123). Each sets its
// binding's loaded flag; one that is missing stays unloaded, and the component
// that needs it reports "<file> library could not be loaded." when created.
// LAME is not among them: the MP3 writer loads it itself, and the CD-ripper
// library is loaded by the CD input.
//
// Unload order, when the object is destroyed: the CD-ripper library first
// (de-initialised, then unloaded, while the program's own state still exists),
// then the libraries above in reverse order.
//
// Every main() creates one as its first object and keeps it until it returns;
// no component may outlive it. Not thread-safe: create and destroy it on the
// main thread while no writer runs.
#pragma once

class TStartUpLibraries {
public:
    TStartUpLibraries();
    ~TStartUpLibraries();
    TStartUpLibraries(const TStartUpLibraries&) = delete;
    TStartUpLibraries& operator=(const TStartUpLibraries&) = delete;
};
