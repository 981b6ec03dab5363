// docx_pack <folder> <file.docx>: packs every file under the folder, "[Content_Types].xml" first,
// the others in name order, into a .docx package.
#include "planner/reports/docx/DocxPackage.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

// Exits with 2 on a wrong argument count, 1 when an exception was caught and reported, and 0
// otherwise. The throwing forms of the filesystem calls are used, so a missing folder also ends in
// the handler below.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: docx_pack <folder> <file.docx>\n";
        return 2;
    }
    namespace fs = std::filesystem;
    try {
        fs::path root = argv[1];
        std::vector<std::pair<std::string, std::string>> parts;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Part names are relative to the folder and use forward slashes on every platform, so
            // word\document.xml on Windows is stored as word/document.xml.
            parts.emplace_back(fs::relative(e.path(), root).generic_string(), std::move(bytes));
        }
        // Directory iteration has no fixed order, so the sort makes the part order repeatable.
        // Plain name order would not be enough: "[" sorts after the capital letters, and a name
        // starting with "A" would come before the content types.
        std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) {
            bool ca = a.first == "[Content_Types].xml", cb = b.first == "[Content_Types].xml";
            return ca != cb ? ca : a.first < b.first;
        });
        std::string zip = cvp::TDocxPackage::Pack(parts);
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(zip.data(), static_cast<std::streamsize>(zip.size()));
        if (!out) throw cvp::Exception(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "docx_pack: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
