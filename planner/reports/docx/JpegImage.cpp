/*
 * Compresses an RGB picture to JPEG in memory with libjpeg and, for WriteJpeg, puts the finished
 * bytes into a file. The library reports errors through a callback that must not return, so it
 * jumps back into EncodeJpeg, which frees what it holds and throws EJpegError.
 */
#include "planner/reports/docx/JpegImage.h"

#include "platform/AtomicFile.h"

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>

namespace cvp {

namespace {

struct TErrorManager {
    // Must stay the first member: OnError casts the library's pointer to it back to the whole
    // struct.
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
    auto* err = reinterpret_cast<TErrorManager*>(info->err);
    (*info->err->format_message)(info, err->Message);
    std::longjmp(err->Jump, 1);
}

}  // namespace

std::string EncodeJpeg(const TRgbImage& image, int quality) {
    // Checked before anything is allocated; a picture of 2 by 3 needs exactly 18 bytes.
    if (image.Width <= 0 || image.Height <= 0 || image.Width > 65500 || image.Height > 65500 ||
        image.Pixels.size() != static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height) * 3)
        throw EJpegError("bad picture size");
    jpeg_compress_struct c{};
    TErrorManager err{};
    c.err = jpeg_std_error(&err.Base);
    err.Base.error_exit = OnError;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Set before the compressor is created, so errors from creation onwards land here.
    if (setjmp(err.Jump) != 0) {
        jpeg_destroy_compress(&c);
        std::free(out);
        throw EJpegError(std::string("cannot encode JPEG: ") + err.Message);
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(image.Width);
    c.image_height = static_cast<JDIMENSION>(image.Height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    // Set after jpeg_set_defaults, which would overwrite the density; unit 1 is dots per inch.
    c.density_unit = 1;
    c.X_density = 96;
    c.Y_density = 96;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.Pixels.data() + static_cast<std::size_t>(c.next_scanline) *
                                                                      static_cast<std::size_t>(image.Width) * 3);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    jpeg_destroy_compress(&c);
    // jpeg_mem_dest allocates with malloc and leaves the buffer to the caller.
    std::free(out);
    return bytes;
}

void WriteJpeg(const std::filesystem::path& file, const TRgbImage& image, int quality) {
    std::string bytes = EncodeJpeg(image, quality);
    TAtomicFile f(file);
    f.Write(bytes);
    f.Commit();
}

}  // namespace cvp
