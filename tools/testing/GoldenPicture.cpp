/*
 * Compares a drawn cairo picture with a PNG committed in the source tree, or rewrites that PNG
 * when QUILLON_UPDATE_GOLDEN is 1. CompareWithGolden first checks that the golden file's name
 * carries the picture's device scale, then loads the golden image and passes both to
 * CountChangedPixels. That function counts the pixels whose red, green or blue differs by more
 * than the step and marks them red in a map. Too many changed pixels, or a size mismatch, write
 * the picture and the map to the runtime folder and return a message; an empty string means a
 * match.
 */
#include "tools/testing/GoldenPicture.h"

#include "tools/testing/TestEnvironment.h"

#include <cairo.h>
#include <cmath>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace QuillonTesting {

namespace {

// Deleter so that a loaded or created surface is destroyed on every return path.
struct SurfaceFree {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;

// Extracts one 8-bit channel of a native-endian cairo pixel: shifts 0, 8 and 16 give blue, green
// and red.
int Channel(std::uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

} // namespace

bool IsUpdatingGoldens() {
    const char* value = std::getenv("QUILLON_UPDATE_GOLDEN");
    // Only the exact value "1" counts; "true", "yes" or "01" do not.
    return value != nullptr && std::string(value) == "1";
}

long CountChangedPixels(cairo_surface_t* a, cairo_surface_t* b, int channel_step,
                        cairo_surface_t* changed_map) {
    // Flushing makes pending cairo drawing visible in the raw pixel data read below.
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int width = cairo_image_surface_get_width(a);
    const int height = cairo_image_surface_get_height(a);
    // -1 is returned before any pixel is read, so the changed map is left untouched.
    if (width != cairo_image_surface_get_width(b) || height != cairo_image_surface_get_height(b)) {
        return -1;
    }
    // Each surface's rows are addressed by its own stride, which may exceed width × 4.
    const int stride_a = cairo_image_surface_get_stride(a);
    const int stride_b = cairo_image_surface_get_stride(b);
    const unsigned char* data_a = cairo_image_surface_get_data(a);
    const unsigned char* data_b = cairo_image_surface_get_data(b);
    unsigned char* map = changed_map ? cairo_image_surface_get_data(changed_map) : nullptr;
    const int stride_map = changed_map ? cairo_image_surface_get_stride(changed_map) : 0;
    long changed = 0;
    for (int y = 0; y < height; ++y) {
        const auto* row_a = reinterpret_cast<const std::uint32_t*>(data_a + y * stride_a);
        const auto* row_b = reinterpret_cast<const std::uint32_t*>(data_b + y * stride_b);
        for (int x = 0; x < width; ++x) {
            bool differs = false;
            // RGB24 leaves the top byte undefined: only the colour counts.
            for (int shift : {0, 8, 16}) {
                // The difference must be strictly greater than the step: with step 24, 100 against
                // 124 matches but 100 against 125 changes.
                if (std::abs(Channel(row_a[x], shift) - Channel(row_b[x], shift)) > channel_step) {
                    differs = true;
                }
            }
            if (differs) {
                ++changed;
                if (map) {
                    // Changed pixels are painted opaque red; the rest keep the map's initial
                    // content, which is zero for a newly created image surface.
                    reinterpret_cast<std::uint32_t*>(map + y * stride_map)[x] = 0xFFFF0000;
                }
            }
        }
    }
    if (changed_map) {
        // The writes bypass cairo, so mark_dirty tells cairo the data changed before the map is
        // saved as PNG.
        cairo_surface_mark_dirty(changed_map);
    }
    return changed;
}

std::string ScaleSuffix(int scale) {
    // For example, 2 gives "@2x", while 1 or anything lower gives an empty string.
    return scale > 1 ? "@" + std::to_string(scale) + "x" : std::string{};
}

std::string CompareWithGolden(cairo_surface_t* picture, const std::filesystem::path& golden,
                              const GoldenTolerance& tolerance) {
    if (!picture || cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
        return "no picture to compare";
    }
    // A picture made at scale 2 is compared with, and written to, a golden
    // file that says so ("keys@2x.png"); one at scale 1 with one that does
    // not: the two sets never mix.
    double scaleX = 1;
    double scaleY = 1;
    cairo_surface_get_device_scale(picture, &scaleX, &scaleY);
    // The horizontal device scale is rounded to the nearest integer, so 2.0 gives "@2x".
    const std::string suffix = ScaleSuffix(static_cast<int>(std::lround(scaleX)));
    const std::string goldenStem = golden.stem().string();
    // True for a stem that carries some "@…x" mark: "keys@2x" has 7 characters, an '@' and a final
    // 'x', while "keys" has none of these.
    const bool namedTwice = goldenStem.size() > 3 && goldenStem.find('@') != std::string::npos &&
                            goldenStem.ends_with("x");
    // A scale-1 picture fails on a marked name; a larger scale fails unless the stem ends with its
    // own suffix, so scale 2 with "keys@3x" is rejected.
    if (suffix.empty() ? namedTwice : !goldenStem.ends_with(suffix)) {
        return golden.string() + ": a picture made at scale " +
               std::to_string(std::lround(scaleX)) + " belongs in a golden file named \"<name>" +
               suffix + ".png\"";
    }
    // Golden paths resolve against the source tree, so update mode writes where the files are
    // committed.
    const std::filesystem::path file = SourceDir() / golden;
    if (IsUpdatingGoldens()) {
        // Missing folders are created so a new golden path can be written; a write that does not
        // succeed is reported by path.
        std::filesystem::create_directories(file.parent_path());
        return cairo_surface_write_to_png(picture, file.c_str()) == CAIRO_STATUS_SUCCESS
                   ? std::string{}
                   : "cannot write " + file.string();
    }
    // cairo returns an error surface rather than null when the file is missing or unreadable, so
    // the status check catches both cases.
    Surface expected(cairo_image_surface_create_from_png(file.c_str()));
    if (cairo_surface_status(expected.get()) != CAIRO_STATUS_SUCCESS) {
        return "no golden picture " + file.string() +
               " (QUILLON_UPDATE_GOLDEN=1 writes it; review it before committing)";
    }
    const int width = cairo_image_surface_get_width(picture);
    const int height = cairo_image_surface_get_height(picture);
    // The map takes the picture's size; CountChangedPixels writes to it only after finding that
    // both sizes match.
    Surface map(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    const long changed =
        CountChangedPixels(picture, expected.get(), tolerance.channel_step, map.get());
    // allowed is the share of all pixels, truncated: the default 1e-4 of 800 × 600 gives 48
    // pixels.
    const long allowed = static_cast<long>(tolerance.changed_share * width * height);
    // A size mismatch (-1) never passes, whatever the tolerance.
    if (changed >= 0 && changed <= allowed) {
        return {};
    }
    const std::filesystem::path failures = RuntimeDir() / "golden-failures";
    std::filesystem::create_directories(failures);
    const std::string stem = golden.stem().string();
    cairo_surface_write_to_png(picture, (failures / (stem + ".png")).c_str());
    cairo_surface_write_to_png(map.get(), (failures / (stem + "-changed.png")).c_str());
    std::ostringstream message;
    // The message names the two sizes on a mismatch, otherwise the count, the limit and where the
    // written files are.
    if (changed < 0) {
        message << golden.string() << ": the picture is " << width << "x" << height
                << ", the golden one " << cairo_image_surface_get_width(expected.get()) << "x"
                << cairo_image_surface_get_height(expected.get());
    } else {
        message << golden.string() << ": " << changed << " pixels changed (" << allowed
                << " allowed); see " << (failures / stem).string() << "*.png";
    }
    return message.str();
}

} // namespace QuillonTesting
