// Times ConvertTextureImage on generated photos (JPEG and PNG, 1 to 12
// megapixels) against ImageMagick doing the same job in the same run, and
// measures the peak memory one conversion adds.
//
//   bench_image [photo-count]     (default 20)
#include "image/ConvertTextureImage.h"
#include "platform/NativePath.h"
#include "platform/TempFolder.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A generated source image: its file and its pixel size.
struct Photo {
    fs::path path;
    int width;
    int height;
};

// Smooth gradients, soft discs and sensor-like noise: compresses like a photo.
std::vector<std::uint8_t> PhotoPixels(int width, int height, unsigned seed)
{
    // Packed RGB, three bytes per pixel, row by row with no padding.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-6, 6);
    // The soft disc is centred at 40% of the width and 60% of the height, with a radius of 30% of
    // the shorter side.
    const double cx = width * 0.4, cy = height * 0.6, radius = std::min(width, height) * 0.3;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double d = std::hypot(x - cx, y - cy) / radius;
            // Brightness falls from 1 at the disc's centre to 0.5 at its rim and stays 0.5 outside
            // it; at d = 0.5 the shade is 0.875.
            const double shade = d < 1 ? 1 - 0.5 * d * d : 0.5;
            std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            // A single noise value from -6 to 6 is added to all three channels of a pixel, and
            // each channel is then clamped to 0..255.
            const int n = noise(random);
            p[0] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(255.0 * x / width * shade) + n, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(200.0 * y / height * shade) + n, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(128 + 100 * std::sin(x * 0.01 + y * 0.02)) + n, 0, 255));
        }
    }
    return rgb;
}

// Encodes at quality 90, writing one scanline at a time from the packed buffer.
void WriteJpeg(const fs::path& path, int width, int height, const std::vector<std::uint8_t>& rgb)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg takes non-const rows, hence the const_cast; the row starts at next_scanline *
        // width * 3.
        JSAMPROW row = const_cast<std::uint8_t*>(rgb.data()) + static_cast<std::size_t>(info.next_scanline) * width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

void WritePng(const fs::path& path, int width, int height, const std::vector<std::uint8_t>& rgb)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng's simplified API that the rows are tightly packed.
    png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
}

std::vector<Photo> MakePhotos(const fs::path& folder, int count)
{
    std::vector<Photo> photos;
    for (int i = 0; i < count; ++i) {
        // 1 to 12 megapixels, 4:3, alternating JPEG and PNG.
        const double megapixels = 1 + 11.0 * i / std::max(1, count - 1);
        // For 4:3, width = sqrt(pixels * 4 / 3); 12 MP gives sqrt(16e6) = 4000 by 3000.
        const int width = static_cast<int>(std::sqrt(megapixels * 1e6 * 4 / 3));
        const int height = width * 3 / 4;
        const bool png = i % 2 == 1;
        Photo photo{folder / ("photo" + std::to_string(i) + (png ? ".png" : ".jpg")), width, height};
        const auto rgb = PhotoPixels(width, height, static_cast<unsigned>(i));
        png ? WritePng(photo.path, width, height, rgb) : WriteJpeg(photo.path, width, height, rgb);
        photos.push_back(photo);
    }
    return photos;
}

// Single quotes keep spaces in a path intact in the shell commands built below.
std::string Quoted(const fs::path& path)
{
    std::string quoted(1, '\'');
    quoted += path.string();
    quoted += '\'';
    return quoted;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Returns the kB number that follows `field` in /proc/self/status (atol skips the spaces after
// it), or -1 if no line starts with that field.
long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::atol(line.c_str() + std::string(field).size());
        }
    }
    return -1;
}

// Peak resident memory one conversion adds, measured in a fresh process of
// this program so that nothing earlier has raised the peak already.
long PeakKb(const Photo& photo, const fs::path& out)
{
    // Runs this program again with --measure and reads the one number it prints. It returns -1 if
    // the command cannot start or prints no number.
    std::string command = Quoted(fs::read_symlink("/proc/self/exe"));
    command += " --measure ";
    command += Quoted(photo.path);
    command += ' ';
    command += Quoted(out);
    std::FILE* child = ::popen(command.c_str(), "r");
    if (!child) {
        return -1;
    }
    long peak = -1;
    if (std::fscanf(child, "%ld", &peak) != 1) {
        peak = -1;
    }
    ::pclose(child);
    return peak;
}

// Prints the high-water mark minus the resident size before the conversion, so the runtime already
// loaded does not count. The conversion's own result is ignored here.
int Measure(const char* source, const char* target)
{
    const long before = StatusKb("VmRSS:");
    image::ConvertTextureImage(platform::FromNativePath(source), platform::FromNativePath(target));
    std::printf("%ld\n", StatusKb("VmHWM:") - before);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--measure") {
        return Measure(argv[2], argv[3]);
    }
    // A missing argument means 20 photos. Zero, a negative or a non-numeric argument (atoi gives
    // 0) means 1.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    // A folder named after the process id, inside the platform's temporary folder, or /tmp/ when
    // that folder has no native path.
    const fs::path folder = fs::path(platform::ToNativePath(platform::TempFolder()).value_or("/tmp/")) /
                            ("bench_image_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::printf("making %d photos in %s\n", count, folder.c_str());
    const auto photos = MakePhotos(folder, count);

    double oursTotal = 0, magickTotal = 0, worstMemoryRatio = 0;
    std::printf("%-12s %11s %9s %9s %7s %9s %7s\n", "photo", "size", "ours s", "magick s", "ratio", "peak MB",
                "x src");
    for (const Photo& photo : photos) {
        // ImageMagick is asked for exactly these texture sides: '!' ignores the aspect ratio, a
        // box filter is used, and the output is true-colour BMP3, matching our conversion's job.
        const int tw = image::TextureSide(photo.width);
        const int th = image::TextureSide(photo.height);
        const fs::path ours = folder / "ours.bmp";
        const fs::path theirs = folder / "magick.bmp";

        const auto start = Clock::now();
        const std::int32_t result =
            image::ConvertTextureImage(platform::FromNativePath(photo.path.native()), platform::FromNativePath(ours.native()));
        const double oursSeconds = Seconds(Clock::now() - start);

        std::string command = "convert ";
        command += Quoted(photo.path);
        command += " -filter Box -resize " + std::to_string(tw) + "x" + std::to_string(th) + "! -type TrueColor ";
        command += Quoted("BMP3:" + theirs.string());
        const auto magickStart = Clock::now();
        const int magickStatus = std::system(command.c_str());
        const double magickSeconds = Seconds(Clock::now() - magickStart);
        // Any of our results other than 0 or -800, or a non-zero shell status from ImageMagick,
        // stops the run with exit code 1.
        if ((result != 0 && result != -800) || magickStatus != 0) {
            std::printf("%s: conversion failed (ours %d, ImageMagick %d)\n", photo.path.filename().c_str(), result,
                        magickStatus);
            return 1;
        }

        // Measured after both timings, in a separate process that writes to the same output path.
        const long peakKb = PeakKb(photo, ours);
        // The decoded source size at 3 bytes per pixel, in MiB; 4000x3000 gives 36e6 / 1048576 ≈
        // 34.3.
        const double sourceMb = photo.width * static_cast<double>(photo.height) * 3 / (1 << 20);
        const double memoryRatio = peakKb / 1024.0 / sourceMb;
        oursTotal += oursSeconds;
        magickTotal += magickSeconds;
        worstMemoryRatio = std::max(worstMemoryRatio, memoryRatio);
        std::printf("%-12s %5dx%-5d %9.3f %9.3f %7.2f %9.1f %7.2f\n", photo.path.filename().c_str(), photo.width,
                    photo.height, oursSeconds, magickSeconds, oursSeconds / magickSeconds, peakKb / 1024.0,
                    memoryRatio);
    }
    std::printf("total: ours %.2f s, ImageMagick %.2f s, ratio %.2f (target <= 1.0)\n", oursTotal, magickTotal,
                oursTotal / magickTotal);
    std::printf("worst peak memory: %.2f x the decoded source (target <= 3.0)\n", worstMemoryRatio);
    fs::remove_all(folder);
    // Exits with 0 only when our total time is no more than ImageMagick's and the worst memory
    // ratio is at most 3; otherwise it exits with 2.
    return oursTotal <= magickTotal && worstMemoryRatio <= 3.0 ? 0 : 2;
}
