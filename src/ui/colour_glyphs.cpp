/*
 * Renders characters of an in-memory font face with FreeType into RGBA buffers for colour emoji.
 * draw_colour_glyphs opens a library and a face through two holders that free them on every
 * return, then calls set_size, which either picks a fixed bitmap strike or sets an outline pixel
 * size, and returns the factor to scale by. Each code point is then loaded with colour allowed and
 * rendered. BGRA bitmaps go through scale_bgra, which box-filters them to that factor and removes
 * premultiplication. Grey coverage bitmaps go through copy_gray, and only at factor 1. Advances
 * and bearings are scaled by the same factor, and characters that fail at any step are left out.
 */
#include "ui/colour_glyphs.hpp"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

namespace corvel::ui {
namespace {

// Holds one FreeType library for the length of a call. Copying is deleted so the destructor cannot
// free the library twice. A failed init leaves the pointer null, which the caller checks before
// use.
struct Library {
  FT_Library library = nullptr;
  Library() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  ~Library() {
    if (library != nullptr) FT_Done_FreeType(library);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

// A face must be freed before its library. draw_colour_glyphs declares its Face after its Library,
// so the face is destroyed first.
struct Face {
  FT_Face face = nullptr;
  ~Face() {
    if (face != nullptr) FT_Done_Face(face);
  }
};

// Example: rgba(255, 0, 0, 255) is 0xFF0000FF, opaque red.
std::uint32_t rgba(unsigned r, unsigned g, unsigned b, unsigned a) {
  // IM_COL32's order: red in the lowest byte.
  return r | (g << 8) | (b << 16) | (a << 24);
}

// Premultiplied BGRA (FreeType's colour bitmaps) to straight RGBA, `scale` times the size, each
// pixel the average of the source pixels it covers.
void scale_bgra(const FT_Bitmap& bitmap, double scale, ColourGlyph& glyph) {
  const int src_w = static_cast<int>(bitmap.width);
  const int src_h = static_cast<int>(bitmap.rows);
  // Never below 1x1. For example, 136 source pixels at scale 0.25 give 34.
  glyph.width = std::max(1, static_cast<int>(std::lround(src_w * scale)));
  glyph.height = std::max(1, static_cast<int>(std::lround(src_h * scale)));
  glyph.pixels.assign(static_cast<std::size_t>(glyph.width) * glyph.height, 0);
  // Source pixels per destination pixel; 136 to 34 gives a step of 4.
  const double step_x = static_cast<double>(src_w) / glyph.width;
  const double step_y = static_cast<double>(src_h) / glyph.height;
  for (int y = 0; y < glyph.height; ++y) {
    const int y0 = static_cast<int>(y * step_y);
    // Source rows y0 to y1 are covered by destination row y. ceil catches partly covered rows when
    // the step is fractional, min stays inside the bitmap, and max keeps at least one row when
    // enlarging. With step 4, y = 2 gives rows 8 to 12.
    const int y1 = std::max(y0 + 1, std::min(src_h, static_cast<int>(std::ceil((y + 1) * step_y))));
    for (int x = 0; x < glyph.width; ++x) {
      const int x0 = static_cast<int>(x * step_x);
      const int x1 =
          std::max(x0 + 1, std::min(src_w, static_cast<int>(std::ceil((x + 1) * step_x))));
      double sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        // Rows are reached through pitch, not width * 4, because FreeType rows may be padded.
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(sy) * bitmap.pitch;
        for (int sx = x0; sx < x1; ++sx) {
          // The source bytes run B, G, R, A, so sum[0] is blue, sum[2] red and sum[3] alpha.
          for (int c = 0; c < 4; ++c) sum[c] += row[sx * 4 + c];
        }
      }
      const double count = static_cast<double>((y1 - y0) * (x1 - x0));
      const double alpha = sum[3] / count;
      // Pixels averaging under half a step of alpha stay at the zero that assign wrote. This also
      // avoids dividing by an alpha near zero below.
      if (alpha < 0.5) continue;
      const auto straight = [&](double premultiplied) {
        // Dividing the averaged premultiplied channel by alpha / 255 restores the straight value.
        // A premultiplied 64 at alpha 128 gives 64 * 255 / 128 = 127.5, rounded to 128. The clamp
        // caps overshoot at 255.
        return static_cast<unsigned>(
            std::clamp(std::lround(premultiplied / count * 255.0 / alpha), 0L, 255L));
      };
      glyph.pixels[static_cast<std::size_t>(y) * glyph.width + x] =
          rgba(straight(sum[2]), straight(sum[1]), straight(sum[0]),
               static_cast<unsigned>(std::lround(alpha)));
    }
  }
}

// A grey coverage bitmap (a face without colours for this character) as white with that alpha.
void copy_gray(const FT_Bitmap& bitmap, ColourGlyph& glyph) {
  // Copied at the bitmap's own size, with no scaling; the caller uses this only at factor 1.
  glyph.width = static_cast<int>(bitmap.width);
  glyph.height = static_cast<int>(bitmap.rows);
  // resize is enough here because the loop below writes every pixel.
  glyph.pixels.resize(static_cast<std::size_t>(glyph.width) * glyph.height);
  for (int y = 0; y < glyph.height; ++y) {
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    for (int x = 0; x < glyph.width; ++x) {
      glyph.pixels[static_cast<std::size_t>(y) * glyph.width + x] = rgba(255, 255, 255, row[x]);
    }
  }
}

bool has_table(FT_Face face, FT_ULong tag) {
  FT_ULong length = 0;
  // A null buffer asks FreeType only for the table's length. A table that is present but empty
  // counts as absent.
  return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0;
}

// Sets the face's size: a face of pictures (CBDT, sbix) at its smallest size at least `pixels`
// tall (else its largest), returning the factor that brings them to `pixels`; outlines, coloured
// layers among them, at `pixels`.
double set_size(FT_Face face, float pixels) {
  // A face counts as pictures when it has fixed strikes and either has no outlines or carries CBDT
  // or sbix tables. A scalable COLR face therefore takes the outline branch.
  const bool pictures =
      FT_HAS_FIXED_SIZES(face) &&
      (!FT_IS_SCALABLE(face) || has_table(face, TTAG_CBDT) || has_table(face, TTAG_sbix));
  if (!pictures) {
    // A face with neither usable strikes nor outlines returns 0, which makes the caller return no
    // glyphs.
    if (!FT_IS_SCALABLE(face)) return 0.0;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(pixels)));
    return 1.0;
  }
  int best = 0;
  // y_ppem is 26.6 fixed point, hence the division by 64.
  const auto ppem = [&](int i) { return face->available_sizes[i].y_ppem / 64.0; };
  // Keeps the smallest strike at least `pixels` tall, or the tallest if none is. Strikes of 109
  // and 136 ppem at 48 pixels pick 109, giving a factor of 48 / 109, about 0.44.
  for (int i = 1; i < face->num_fixed_sizes; ++i) {
    const bool fits = ppem(i) >= pixels;
    const bool best_fits = ppem(best) >= pixels;
    if ((fits && (!best_fits || ppem(i) < ppem(best))) ||
        (!fits && !best_fits && ppem(i) > ppem(best))) {
      best = i;
    }
  }
  // A failed selection returns 0, so the caller gives up.
  if (FT_Select_Size(face, best) != 0) return 0.0;
  return pixels / ppem(best);
}

}  // namespace

// A new library and face are made for each call, so calls share no FreeType state. The face reads
// its font from `data` in place, so the bytes must stay valid for the whole call.
std::vector<ColourGlyph> draw_colour_glyphs(std::string_view data, int index,
                                            std::span<const char32_t> code_points, float pixels) {
  std::vector<ColourGlyph> glyphs;
  Library library;
  Face face;
  if (library.library == nullptr ||
      FT_New_Memory_Face(library.library, reinterpret_cast<const FT_Byte*>(data.data()),
                         static_cast<FT_Long>(data.size()), index, &face.face) != 0) {
    return glyphs;
  }
  const double scale = set_size(face.face, pixels);
  if (scale <= 0.0) return glyphs;
  for (const char32_t code_point : code_points) {
    const FT_UInt glyph_index = FT_Get_Char_Index(face.face, code_point);
    // Glyph index 0 means the face lacks the character. These and any load or render failures are
    // skipped, so the result can be shorter than code_points, though it keeps their order.
    if (glyph_index == 0 || FT_Load_Glyph(face.face, glyph_index, FT_LOAD_COLOR) != 0 ||
        FT_Render_Glyph(face.face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
      continue;
    }
    const FT_GlyphSlot slot = face.face->glyph;
    ColourGlyph glyph;
    glyph.code_point = code_point;
    if (slot->bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) {
      glyph.coloured = true;
      scale_bgra(slot->bitmap, scale, glyph);
    } else if (slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && scale == 1.0) {
      copy_gray(slot->bitmap, glyph);
    } else {
      continue;
    }
    // advance.x is in 64ths of a pixel. It and the bearings are scaled like the bitmap, so the
    // picture keeps its place relative to the pen.
    glyph.advance = static_cast<float>(std::round(slot->advance.x / 64.0 * scale));
    glyph.left = static_cast<int>(std::lround(slot->bitmap_left * scale));
    glyph.top = static_cast<int>(std::lround(slot->bitmap_top * scale));
    glyphs.push_back(std::move(glyph));
  }
  return glyphs;
}

}  // namespace corvel::ui
