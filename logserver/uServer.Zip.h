#pragma once
// `TServerZip`: packs listed log files into a zip archive "<destination>_<yy mm dd hh nn ss z>.zip"
// (deflate; an entry that deflating would not make smaller is stored). Each entry keeps its file's
// time (within the years 1980 to 2107 that a zip entry can hold) and permissions, the latter cut
// to rw-r--r--; the
// files are read and compressed piece by piece as the archive is written (a file's length is
// taken when it is listed, so a log that grows meanwhile is packed up to there), so memory does
// not grow with their sizes. A file that cannot be opened within about a second gets an entry
// "<name without extension>_zip_error.txt" with the error instead. When at least one listed file
// existed, a file-manager window shows the archive; otherwise no archive remains.
#include <filesystem>
#include <string>
#include <vector>

namespace cvp {

class TServerZip {
public:
    TServerZip(std::string parentFolder, std::vector<std::string> files, std::string destination);
    // files: the names separated by ":".
    TServerZip(std::string parentFolder, std::string destination, const std::string& files);

    // The listed files whose time a zip entry cannot hold, each with the time its entry gets
    // instead (for the log, before the files are packed).
    std::vector<std::string> TimeNotes() const;
    // Writes the archive; returns its path (empty when none remains).
    std::filesystem::path Pack();

    const std::string& ParentFolder() const { return FParentFolder; }
    const std::vector<std::string>& Files() const { return FFiles; }
    const std::string& Destination() const { return FDestination; }

private:
    std::string FParentFolder;  // with a trailing delimiter
    std::vector<std::string> FFiles;
    std::string FDestination;
};

}  // namespace cvp
