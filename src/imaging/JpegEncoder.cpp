/*
 * Drives libjpeg to compress rows into a FileOutput. Start sets up the compressor and begins
 * compression, Write feeds rows, Finish ends the file, and Abort returns the compressor to idle so
 * the same encoder can start another file. Compressed bytes collect in a 64 KiB buffer that the
 * destination callbacks pass to FileOutput::Write whenever it fills, and once at the end. Each
 * entry point arms its own setjmp, because a longjmp may only return to a frame still running.
 * Fail then aborts and throws, telling a file write error apart from a libjpeg error.
 */
#include "imaging/JpegEncoder.h"

#include "files/AtomicWrite.h"
#include "imaging/ImagingError.h"

#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace imaging {

// libjpeg reports errors through a callback that must not return: it jumps back to the
// encoder's call that was running, which turns the error into an exception. No call into
// libjpeg has anything to destroy between that call and the jump.
struct JpegEncoder::Libjpeg {
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    jpeg_destination_mgr destination{};
    // Armed by whichever call is running; jumping to it after that call has returned would be
    // undefined.
    std::jmp_buf failed{};
    // Set when the file could not be written, rather than libjpeg failing.
    int writeError = 0;
    files::FileOutput* file = nullptr;
    std::size_t rowBytes = 0;
    std::vector<unsigned char> buffer = std::vector<unsigned char>(1u << 16);

    // The constructor sets client_data to this object, which is how the static callbacks find it.
    static Libjpeg& Of(j_common_ptr common) { return *static_cast<Libjpeg*>(common->client_data); }

    // libjpeg needs error_exit never to return.
    static void ErrorExit(j_common_ptr common) { std::longjmp(Of(common).failed, 1); }
    // Warnings and trace messages are dropped instead of being printed to stderr.
    static void IgnoreMessage(j_common_ptr) {}

    static void InitDestination(j_compress_ptr compressor) {
        Libjpeg& jpeg = Of(reinterpret_cast<j_common_ptr>(compressor));
        jpeg.destination.next_output_byte = jpeg.buffer.data();
        jpeg.destination.free_in_buffer = jpeg.buffer.size();
    }

    // Writes the first `size` bytes of the output buffer, or jumps back on failure.
    void WriteOutput(std::size_t size) {
        // The error number is kept so that Fail reports it instead of a libjpeg message.
        writeError = file->Write(buffer.data(), size);
        if (writeError != 0) {
            std::longjmp(failed, 1);
        }
    }

    void WriteRows(const unsigned char* samples, int rows) {
        for (int row = 0; row < rows; ++row) {
            // JSAMPROW is not const, but libjpeg only reads the row. Rows are packed: e.g. 1000
            // RGB pixels make 3000 bytes per row.
            auto* line = const_cast<JSAMPROW>(samples + static_cast<std::size_t>(row) * rowBytes);
            jpeg_write_scanlines(&compressor, &line, 1);
        }
    }

    static boolean EmptyOutputBuffer(j_compress_ptr compressor) {
        Libjpeg& jpeg = Of(reinterpret_cast<j_common_ptr>(compressor));
        // libjpeg calls this when the buffer is full and expects the whole buffer written,
        // whatever free_in_buffer says; the buffer then starts again at its front.
        jpeg.WriteOutput(jpeg.buffer.size());
        InitDestination(compressor);
        return TRUE;
    }

    static void TermDestination(j_compress_ptr compressor) {
        Libjpeg& jpeg = Of(reinterpret_cast<j_common_ptr>(compressor));
        // At the end only the used part is written; e.g. with 10000 bytes of 65536 still free,
        // 55536 are written.
        jpeg.WriteOutput(jpeg.buffer.size() - jpeg.destination.free_in_buffer);
    }
};

void RequireJpegQuality(int quality) {
    if (quality < 1 || quality > 100) {
        throw ImagingError("the JPEG quality must be from 1 to 100");
    }
}

JpegEncoder::JpegEncoder() : jpeg_(std::make_unique<Libjpeg>()) {
    Libjpeg& jpeg = *jpeg_;
    jpeg.compressor.err = jpeg_std_error(&jpeg.errors);
    jpeg.errors.error_exit = &Libjpeg::ErrorExit;
    jpeg.errors.output_message = &Libjpeg::IgnoreMessage;
    jpeg.compressor.client_data = &jpeg;
    // Armed before jpeg_create_compress, which can fail, e.g. for lack of memory; jpeg_ is already
    // a member, so the throw still frees it.
    if (setjmp(jpeg.failed) != 0) {
        throw ImagingError("libjpeg cannot set up a compressor");
    }
    jpeg_create_compress(&jpeg.compressor);
    jpeg.destination.init_destination = &Libjpeg::InitDestination;
    jpeg.destination.empty_output_buffer = &Libjpeg::EmptyOutputBuffer;
    jpeg.destination.term_destination = &Libjpeg::TermDestination;
    jpeg.compressor.dest = &jpeg.destination;
}

JpegEncoder::~JpegEncoder() {
    jpeg_destroy_compress(&jpeg_->compressor);
}

void JpegEncoder::Start(files::FileOutput& output, const JpegFormat& format) {
    RequireJpegQuality(format.quality);
    Libjpeg& jpeg = *jpeg_;
    jpeg.file = &output;
    // Cleared so that an earlier file's write error cannot mislabel a later libjpeg error.
    jpeg.writeError = 0;
    jpeg.rowBytes = static_cast<std::size_t>(format.width) * format.components;
    jpeg_compress_struct& compressor = jpeg.compressor;
    if (setjmp(jpeg.failed) != 0) {
        // Fail never returns: it always throws.
        Fail();
    }
    compressor.image_width = static_cast<JDIMENSION>(format.width);
    compressor.image_height = static_cast<JDIMENSION>(format.height);
    compressor.input_components = format.components;
    compressor.in_color_space = format.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // RGB becomes YCbCr with its colour halved both ways (4:2:0).
    jpeg_set_defaults(&compressor);
    // TRUE limits the quantization tables to baseline values.
    jpeg_set_quality(&compressor, format.quality, TRUE);
    // The fast integer DCT, trading some accuracy for speed.
    compressor.dct_method = JDCT_IFAST;
    compressor.density_unit = 1; // dots per inch
    compressor.X_density = format.xDpi;
    compressor.Y_density = format.yDpi;
    // TRUE writes complete tables, so the file stands alone.
    jpeg_start_compress(&compressor, TRUE);
}

void JpegEncoder::Write(const unsigned char* samples, int rows) {
    if (setjmp(jpeg_->failed) != 0) {
        Fail();
    }
    jpeg_->WriteRows(samples, rows);
}

void JpegEncoder::Finish() {
    if (setjmp(jpeg_->failed) != 0) {
        Fail();
    }
    // Flushes the remaining data and the end marker, which ends in TermDestination writing the
    // last buffer.
    jpeg_finish_compress(&jpeg_->compressor);
}

void JpegEncoder::Abort() noexcept {
    // Discards the file in progress and leaves the compressor ready for another Start.
    jpeg_abort_compress(&jpeg_->compressor);
}

void JpegEncoder::Fail() {
    Abort();
    // Read after Abort, which leaves it as it was.
    const int writeError = jpeg_->writeError;
    if (writeError != 0) {
        throw ImagingError(std::string("cannot write the JPEG file: ") + std::strerror(writeError));
    }
    char message[JMSG_LENGTH_MAX] = {};
    // format_message renders the last error libjpeg stored in the error manager.
    jpeg_->errors.format_message(reinterpret_cast<j_common_ptr>(&jpeg_->compressor), message);
    throw ImagingError(std::string("cannot compress the JPEG file: ") + message);
}

} // namespace imaging
