// The file the writers write through: its buffered writes land where they
// were written, are seen by its own position, size and reads, and a write
// the system refuses is still reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pipeline/EACSException.h"
#include "pipeline/FileStream.h"
#include "support/TestFolder.h"
#include "support/FileBytes.h"

namespace {

std::string FileText(const std::filesystem::path& path) {
    return ReadFileBytes(path);
}

}  // namespace

TEST(FileStream, BufferedWritesLandInPlaceAndAreSeenBeforeTheyReachTheFile) {
    TTestFolder folder("filestream");
    const std::filesystem::path path = folder.Path() / "out.bin";
    const std::string big(300 * 1024, 'b');  // more than the buffer holds: written through
    {
        TFileStream stream(path.string(), TFileStream::Mode::Create);
        stream.Write("HEADER--", 8);
        stream.Write("body", 4);
        EXPECT_EQ(stream.Position(), 12);
        EXPECT_EQ(stream.Size(), 12);
        // A header completed at the end, as the WAV and FLAC writers do.
        stream.Seek(6);
        stream.Write("OK", 2);
        EXPECT_EQ(stream.Size(), 12);
        stream.Seek(12);
        stream.Write(big.data(), big.size());
        stream.Write("end", 3);
        EXPECT_EQ(stream.Size(), static_cast<int64_t>(12 + big.size() + 3));
        stream.Seek(0);
        char first[8] = {};
        ASSERT_EQ(stream.Read(first, sizeof first), sizeof first);
        EXPECT_EQ(std::string(first, sizeof first), "HEADEROK");
        stream.Close();
    }
    EXPECT_EQ(FileText(path), "HEADEROKbody" + big + "end");

    // Destroyed without Close, as after a failure: what was written still reaches the file.
    { TFileStream(path.string(), TFileStream::Mode::Create).Write("kept", 4); }
    EXPECT_EQ(FileText(path), "kept");
}

TEST(FileStream, AWriteTheSystemRefusesIsReportedByCloseAtTheLatest) {
    TFileStream stream("/dev/full", TFileStream::Mode::Create);
    stream.Write("x", 1);  // buffered: the device has not refused it yet
    try {
        stream.Close();
        FAIL() << "a full device must fail the close";
    } catch (const EACSException& e) {
        EXPECT_EQ(std::string(e.what()), "/dev/full: No space left on device");
    }
}
