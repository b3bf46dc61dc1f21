/*
 * Encodes a Frame as a PNG file. Each pixel's low 24 bits become red, green and blue bytes, and
 * each row starts with a filter byte. zlib deflates the rows at level 9, and they are wrapped
 * after the PNG signature in IHDR, IDAT and IEND chunks. Returns false when compression, opening,
 * writing or closing fails.
 */
#include "png.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace quilto::window::test {
namespace {

// Writes v big-endian, as PNG needs for lengths, sizes and CRCs: 640 gives 00 00 02 80.
void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(v >> shift));
}

void Chunk(std::vector<unsigned char>& out, const char* type,
           const std::vector<unsigned char>& data) {
  Put32(out, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so it is taken from here on.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32(out,
        static_cast<std::uint32_t>(crc32(0, &out[start], static_cast<uInt>(out.size() - start))));
}

}  // namespace

bool WritePng(const std::string& path, const Frame& frame) {
  std::vector<unsigned char> raw;
  // Three bytes a pixel plus one filter byte a row: 640x400 gives 400 * 1921 bytes.
  raw.reserve(static_cast<std::size_t>(frame.height) * (frame.width * 3 + 1));
  for (int y = 0; y < frame.height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < frame.width; ++x) {
      const std::uint32_t p = frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
      raw.push_back(static_cast<unsigned char>(p >> 16));
      raw.push_back(static_cast<unsigned char>(p >> 8));
      raw.push_back(static_cast<unsigned char>(p));
    }
  }
  // compressBound gives room for the worst case; compress2 then sets packed_size to the real
  // length, which the resize keeps.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    return false;
  packed.resize(packed_size);

  std::vector<unsigned char> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  Put32(header, static_cast<std::uint32_t>(frame.width));
  Put32(header, static_cast<std::uint32_t>(frame.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
  Chunk(out, "IHDR", header);
  Chunk(out, "IDAT", packed);
  Chunk(out, "IEND", {});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // The file is closed even after a short write, and both results must hold.
  return std::fclose(f) == 0 && ok;
}

}  // namespace quilto::window::test
