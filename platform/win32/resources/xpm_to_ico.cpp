// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the window icon's XPM as a Windows icon of 16 colours, so the two can never differ.
// Runs on the build machine; the XPM is the C source form with one character per pixel.
//   xpm_to_ico voltage-drop.xpm out.ico
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The parsed image, with at most 16 palette entries and one entry per pixel in row order.
struct TImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB; entry 0 is black, also under transparency
  std::vector<int> pixels;             // palette index, or -1 where transparent
};

// Collects every double-quoted run in order. An opening quote with no closing quote ends the scan,
// and backslashes get no special treatment.
std::vector<std::string> QuotedStrings(const std::string& source) {
  std::vector<std::string> out;
  for (std::size_t at = source.find('"'); at != std::string::npos; at = source.find('"', at)) {
    const std::size_t end = source.find('"', at + 1);
    if (end == std::string::npos) break;
    out.push_back(source.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return out;
}

// The first string holds width, height, colour count and characters per pixel. Then come that many
// colour entries, then one string per row. For example, "16 16 3 1" needs at least 1 + 3 + 16 = 20
// strings.
bool Parse(const std::string& source, TImage& image, std::string& error) {
  const std::vector<std::string> strings = QuotedStrings(source);
  // The comma expression sets the error message and returns false.
  if (strings.empty()) return error = "no XPM values", false;
  std::istringstream values(strings[0]);
  int colours = 0;
  int perPixel = 0;
  values >> image.width >> image.height >> colours >> perPixel;
  if (!values || perPixel != 1 || image.width <= 0 || image.height <= 0 || image.width > 256 ||
      image.height > 256 || strings.size() < 1 + static_cast<std::size_t>(colours + image.height)) {
    return error = "not a one-character-per-pixel XPM of at most 256 x 256", false;
  }
  // Entry 0 is black, and transparent pixels write index 0 under their mask bit. The palette is
  // deduplicated, so keys with the same colour share one entry.
  image.palette = {0x000000};
  std::map<char, int> indices;
  for (int i = 0; i < colours; ++i) {
    const std::string& entry = strings[1 + static_cast<std::size_t>(i)];
    // entry[0] is the pixel character. The rest is read as key and value pairs until the "c" key,
    // so ". s mask c None" skips "s mask" and reads "None".
    std::istringstream fields(entry.substr(1));
    std::string key;
    std::string value;
    while (fields >> key >> value && key != "c") {
    }
    if (key != "c") return error = "colour without a c value: " + entry, false;
    if (value == "None" || value == "none") {
      indices[entry[0]] = -1;
      continue;
    }
    if (value.size() != 7 || value[0] != '#') return error = "not #RRGGBB: " + value, false;
    // The six hex digits become 0x00RRGGBB.
    const auto rgb = static_cast<std::uint32_t>(std::stoul(value.substr(1), nullptr, 16));
    int index = -1;
    for (std::size_t p = 0; p < image.palette.size(); ++p) {
      if (image.palette[p] == rgb) index = static_cast<int>(p);
    }
    if (index < 0) {
      // Black already occupies entry 0, so at most 15 other distinct colours fit.
      if (image.palette.size() == 16) return error = "more than 16 colours", false;
      index = static_cast<int>(image.palette.size());
      image.palette.push_back(rgb);
    }
    indices[entry[0]] = index;
  }
  for (int y = 0; y < image.height; ++y) {
    const std::string& row = strings[1 + static_cast<std::size_t>(colours + y)];
    // A row of any length other than the width is rejected.
    if (row.size() != static_cast<std::size_t>(image.width)) return error = "short row", false;
    for (const char key : row) {
      const auto found = indices.find(key);
      if (found == indices.end()) return error = std::string("unknown pixel ") + key, false;
      image.pixels.push_back(found->second);
    }
  }
  return true;
}

// Writes the value little-endian, low byte first.
void Put16(std::vector<unsigned char>& out, unsigned value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void Put32(std::vector<unsigned char>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// One 4-bit image with its AND mask, rows bottom-up and each padded to four bytes.
std::vector<unsigned char> Icon(const TImage& image) {
  const auto width = static_cast<std::size_t>(image.width);
  // Rows are padded to whole 32-bit words. For width 20, the colour row is (80 + 31) / 32 * 4 = 12
  // bytes and the mask row is (20 + 31) / 32 * 4 = 4 bytes.
  const std::size_t colourRow = (width * 4 + 31) / 32 * 4;
  const std::size_t maskRow = (width + 31) / 32 * 4;
  const auto height = static_cast<std::size_t>(image.height);
  std::vector<unsigned char> colour(colourRow * height);
  std::vector<unsigned char> mask(maskRow * height);
  for (std::size_t y = 0; y < height; ++y) {
    // The bitmap stores rows bottom-up, so the first XPM row becomes the last row.
    const std::size_t row = height - 1 - y;
    for (std::size_t x = 0; x < width; ++x) {
      const int index = image.pixels[y * width + x];
      const auto nibble = static_cast<unsigned char>(index < 0 ? 0 : index);
      // Two pixels share each byte, with the even x in the high nibble.
      colour[row * colourRow + x / 2] |= x % 2 == 0 ? nibble << 4 : nibble;
      // A mask bit is set only for transparent pixels, with the most significant bit holding the
      // leftmost pixel.
      if (index < 0) mask[row * maskRow + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    }
  }
  std::vector<unsigned char> bitmap;
  // A 40-byte BITMAPINFOHEADER. The height is doubled because an icon stacks its colour image and
  // its mask. It is followed by 1 plane, 4 bits per pixel, no compression and 16 colours used.
  Put32(bitmap, 40);
  Put32(bitmap, static_cast<std::uint32_t>(image.width));
  Put32(bitmap, static_cast<std::uint32_t>(image.height * 2));
  Put16(bitmap, 1);
  Put16(bitmap, 4);
  Put32(bitmap, 0);
  Put32(bitmap, static_cast<std::uint32_t>(colour.size() + mask.size()));
  Put32(bitmap, 0);
  Put32(bitmap, 0);
  Put32(bitmap, 16);
  Put32(bitmap, 0);
  for (std::size_t p = 0; p < 16; ++p) {
    Put32(bitmap, p < image.palette.size() ? image.palette[p] : 0);  // B, G, R, 0 in order
  }
  bitmap.insert(bitmap.end(), colour.begin(), colour.end());
  bitmap.insert(bitmap.end(), mask.begin(), mask.end());

  std::vector<unsigned char> file;
  // ICONDIR: reserved 0, then type and count. In the single entry, a size of 256 wraps to 0, which
  // is how the format writes 256.
  Put16(file, 0);
  Put16(file, 1);  // an icon
  Put16(file, 1);  // one image
  file.push_back(static_cast<unsigned char>(image.width % 256));
  file.push_back(static_cast<unsigned char>(image.height % 256));
  file.push_back(16);
  file.push_back(0);
  Put16(file, 1);
  Put16(file, 4);
  Put32(file, static_cast<std::uint32_t>(bitmap.size()));
  // The image data starts after the 6-byte header and the one 16-byte entry: 6 + 16 = 22.
  Put32(file, 22);
  file.insert(file.end(), bitmap.begin(), bitmap.end());
  return file;
}

}  // namespace

// Exits with 2 on wrong usage, with 1 when the input cannot be read, parsed or written, and with 0
// otherwise.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s in.xpm out.ico\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  TImage image;
  std::string error;
  // A file that could not be opened leaves the stream failed without end-of-file, and that is
  // reported as unreadable.
  if (!in.good() && !in.eof()) error = "cannot read";
  if (!error.empty() || !Parse(source, image, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const std::vector<unsigned char> icon = Icon(image);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(icon.data()), static_cast<std::streamsize>(icon.size()));
  // A failed open of the output also shows here, because the write leaves the stream failed.
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
