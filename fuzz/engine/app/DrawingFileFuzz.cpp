// The drawing-file loader on arbitrary input. The input is the decompressed content of a file
// (blocks back to back); it is deflated into a file and loaded, so every input reaches the block
// reader, the block parsers and the element store's checks. An input starting with 'x' (the first
// byte of a zlib stream) is written as it stands, so the inflate paths see damaged streams too;
// such a stream taken by the one-call inflate must inflate with zlib to the same image.
// A loaded document is walked: every element read back, blobs listed, the store compressed.
#include "engine/app/document/PLFile.h"
#include "engine/app/document/USERDEF.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class Silent : public cvp::TElementMessages {
public:
    void SizeError(std::string_view) override {}
    void RecordError(std::string_view) override {}
};

const std::string& FilePath() {
    static const std::string p = "/tmp/cvp_fuzz_drawing_" + std::to_string(::getpid()) + ".qvdr";
    return p;
}

}  // namespace

// fontconfig keeps its configuration for the life of the process (the text styles' glyph source
// opens it once); that is not a leak of the loader.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Silent silent;
    cvp::SetElementMessages(&silent);
    std::vector<std::uint8_t> file;
    if (size > 0 && data[0] == 'x') {
        file.assign(data, data + size);
        constexpr std::size_t limit = 64 << 20;
        cvp::TInflatedImage whole;
        if (cvp::InflateWhole(file, whole, limit)) {
            cvp::TMemoryStream packed(file), image;
            bool same = false;
            try {
                same = cvp::DecompressToMemory(packed, image, limit) && whole.Join() == image.Bytes();
            } catch (const cvp::EDecompressError&) {
                same = false;
            }
            if (!same) __builtin_trap();
        }
    } else {
        uLongf n = compressBound(size);
        file.resize(n);
        if (compress2(file.data(), &n, data, size, 1) != Z_OK) return 0;
        file.resize(n);
    }
    if (std::FILE* f = std::fopen(FilePath().c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
    cvp::TPLFile doc(cvp::ft3D);
    doc.SetDecompressLimit(64 << 20);
    if (doc.LoadFromFile(FilePath(), false, false)) {
        for (std::int32_t id = 1; id <= doc.LastId(); ++id) {
            std::unique_ptr<cvp::TPLElement> e = doc.getElementFromFile(id);
            for (std::int32_t s = 0; s < doc.getBlobSegmentsCount(id) && s < 16; ++s) doc.BlobSegmentExist(id, s);
        }
        doc.Compress();
    }
    return 0;
}
