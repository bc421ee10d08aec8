/*
 * Keeps the font atlas in step with the characters the window shows. note() walks a fixed list of
 * app texts, and each text is tied to a slot by its position in that walk. Each text is compared
 * with the copy stored for its slot; only the changed span is decoded. Each non-ASCII code point
 * met for the first time is checked against the atlas and, when missing, appended to wanted_. When
 * new characters are wanted and no build is pending, start_build launches an async task that looks
 * up installed fonts for all of wanted_ and builds a full atlas. take_built hands that atlas over
 * once it is ready, and starts another build if more characters arrived meanwhile. The destructor
 * waits, so the task never outlives the object.
 */
#include "ui/glyph_fallback.hpp"

#include <algorithm>
#include <chrono>

#include <imgui.h>

#include "platform/files.hpp"
#include "platform/font_lookup.hpp"
#include "platform/utf8_path.hpp"
#include "text/splice.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"
#include "ui/fonts.hpp"

namespace corvel::ui {
namespace {

// Whether the atlas draws this character with a glyph of its own. Every face has the same
// characters, so the first one answers for all.
bool atlas_has(const ImFontAtlas& atlas, char32_t c) {
  // An atlas with no fonts counts as having every glyph, so nothing is wanted from it.
  if (atlas.Fonts.Size == 0) return true;
  return atlas.Fonts[0]->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr;
}

}  // namespace

GlyphFallback::GlyphFallback(float scale, std::function<void()> on_built)
    : scale_(scale), on_built_(std::move(on_built)) {}

GlyphFallback::~GlyphFallback() {
  wait();
}

void GlyphFallback::scan(std::string_view text, const ImFontAtlas& atlas) {
  for (std::size_t pos = 0; pos < text.size();) {
    // ASCII bytes are stepped over without decoding; only multi-byte sequences can be characters
    // outside ASCII.
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const utf8::Decoded decoded = utf8::decode(text, pos);
    pos += decoded.length;
    const char32_t c = decoded.code_point;
    // Each code point is checked against the atlas once for the object's lifetime, whatever the
    // answer. Values past the end of the flag table are skipped.
    if (c >= seen_.size() || seen_[c]) continue;
    seen_[c] = true;
    if (!atlas_has(atlas, c)) {
      wanted_.push_back(c);
      new_wanted_ = true;
    }
  }
}

void GlyphFallback::watch(std::size_t slot, std::string_view text, const ImFontAtlas& atlas) {
  // Slots are positional. A new slot starts with an empty copy, so its whole text is scanned. If
  // the walk in note() changes shape, a slot is compared against another text's copy; every
  // character is still found, because each stored copy was itself fully scanned.
  if (slot >= watched_.size()) watched_.resize(slot + 1);
  std::string& copy = watched_[slot].copy;
  if (copy == text) return;
  // Only what differs from the text seen last time can hold new characters.
  const text::Splice splice = text::splice_between(copy, text);
  // Example: the copy "aé" (bytes 61 C3 A9) becomes "aè" (61 C3 A8). If the splice starts at byte
  // 2, the continuation byte A8, prefix steps back to the lead byte at 1 and end stops at 3, so
  // "è" is scanned whole.
  std::size_t prefix = splice.pos;
  // Widened to whole characters: the edges may fall inside one.
  while (prefix > 0 && prefix < text.size() && utf8::is_continuation(text[prefix])) --prefix;
  std::size_t end = splice.pos + splice.inserted;
  while (end < text.size() && utf8::is_continuation(text[end])) ++end;
  scan(text.substr(prefix, end - prefix), atlas);
  copy.assign(text);
}

void GlyphFallback::note(const CorvelApp& app, const ImFontAtlas& atlas) {
  std::size_t slot = 0;
  // slot advances once per call, so the order of the look calls below fixes which text owns which
  // slot.
  const auto look = [&](std::string_view text) { watch(slot++, text, atlas); };
  const CorvelDocument& document = app.document;
  look(document.title);
  look(document.latex_project.main_tex);
  look(document.latex_project.bibliography);
  look(document.latex_project.compile_log);
  look(app.status.text());
  look(app.ai_session.output);
  look(app.chat_input);
  look(app.source_filter);
  look(app.source_text);
  for (const std::string& term : document.sensitive_terms) look(term);
  for (const ResearchSource& source : document.sources) {
    look(source.title);
    look(source.summary);
    for (const std::string& note : source.notes) look(note);
  }
  for (const ChatMessage& message : app.chat_messages) look(message.content);
  for (const DocumentSection& section : document.sections) {
    look(section.title);
    look(section.content);
  }
  // At most one build is in flight. Characters noted meanwhile wait, with new_wanted_ set, until
  // take_built starts the next build.
  if (new_wanted_ && !build_.valid()) start_build();
}

void GlyphFallback::start_build() {
  // Cleared before the capture, so a character noted after this point starts a later build.
  new_wanted_ = false;
  // The worker gets copies of wanted_, scale_ and on_built_, so it reads none of the object's
  // members while the window's thread keeps changing them.
  build_ = std::async(std::launch::async, [wanted = wanted_, scale = scale_, done = on_built_] {
    Built built;
    std::vector<FallbackFont> fallbacks;
    std::vector<char32_t> covered;
    // Returns the code points that no readable face covered. A face whose file cannot be read is
    // skipped, so its code points stay in left for the next pass.
    const auto take = [&](std::span<const char32_t> code_points, platform::FaceKind kind) {
      std::vector<char32_t> left(code_points.begin(), code_points.end());
      for (platform::FontCoverage& coverage : platform::fonts_covering(code_points, kind)) {
        auto data = platform::read_file(platform::path_from_utf8(coverage.face.file));
        if (!data) continue;
        covered.insert(covered.end(), coverage.code_points.begin(), coverage.code_points.end());
        std::erase_if(left, [&](char32_t c) {
          return std::ranges::find(coverage.code_points, c) != coverage.code_points.end();
        });
        fallbacks.push_back({std::make_shared<const std::string>(std::move(*data)),
                             coverage.face.index, std::move(coverage.code_points),
                             kind == platform::FaceKind::Colour});
      }
      return left;
    };
    // Emoji come from a colour face where one has them; other characters from an outline face,
    // and from a colour one only when no outline face has them.
    std::vector<char32_t> emoji;
    std::vector<char32_t> others;
    for (const char32_t c : wanted) {
      (unicode::is_emoji_presentation(c) ? emoji : others).push_back(c);
    }
    // Example: an emoji no colour face has joins others and is tried in outline faces. A non-emoji
    // character no outline face has is tried last in colour faces.
    std::vector<char32_t> left = take(emoji, platform::FaceKind::Colour);
    others.insert(others.end(), left.begin(), left.end());
    left = take(others, platform::FaceKind::Outline);
    take(left, platform::FaceKind::Colour);
    // Sorted for binary_search. Duplicates from overlapping faces do no harm here.
    std::sort(covered.begin(), covered.end());
    for (const char32_t c : wanted) {
      if (!std::binary_search(covered.begin(), covered.end(), c)) built.uncovered.push_back(c);
    }
    built.atlas = std::make_unique<ImFontAtlas>();
    // When the atlas build fails, the atlas is null but uncovered is still returned.
    if (!build_font_atlas(*built.atlas, scale, GlyphSet::Full, fallbacks)) built.atlas.reset();
    if (done) done();
    return built;
  });
}

std::unique_ptr<ImFontAtlas> GlyphFallback::take_built() {
  // A zero-length wait reports ready only for a finished task, so this never blocks. get() then
  // leaves build_ invalid, which turns building() false.
  if (!build_.valid() || build_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    return nullptr;
  }
  Built built = build_.get();
  // Replaced wholesale, since each build covers all of wanted_.
  uncovered_ = std::move(built.uncovered);
  // Characters noted while it was building go into the next one.
  if (new_wanted_) start_build();
  return std::move(built.atlas);
}

void GlyphFallback::wait() {
  // Does nothing when no build was started or the last one was already taken.
  if (build_.valid()) build_.wait();
}

}  // namespace corvel::ui
