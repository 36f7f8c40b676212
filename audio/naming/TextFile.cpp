#include "naming/TextFile.h"

#include <fstream>
#include <system_error>

#include "pipeline/EACSException.h"

void WriteTextFileWhole(const std::filesystem::path& path, const std::string& text, const std::string& what) {
    std::filesystem::path partial = path;
    partial += ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            throw EACSException("Cannot write the " + what + " " + path.string() + ".");
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw EACSException("Cannot write the " + what + " " + path.string() + ": " + error.message());
    }
}
