// FilesTextCut.h: where a text longer than its attribute's maximum is cut.
//
// The store keeps a text of at most the attribute's maximum length in
// bytes.  Cutting at exactly that byte could split a UTF-8 character and
// leave invalid text behind, so the cut moves back to the start of a
// character that would not fit whole.  Bytes that are not UTF-8 are cut
// where the maximum falls.
//
// Thread-safety: a pure function.
#ifndef KOV_DRIVERS_FILES_FILES_TEXT_CUT_H
#define KOV_DRIVERS_FILES_FILES_TEXT_CUT_H

#include <cstddef>
#include <string_view>

namespace Kov {

// The number of bytes of aText the store keeps under a maximum of
// aMaxLength bytes (0: no maximum).
inline size_t keptTextLength(std::string_view aText, size_t aMaxLength) {
    if (aMaxLength == 0 || aText.size() <= aMaxLength) return aText.size();
    auto continues = [&](size_t i) { return (static_cast<unsigned char>(aText[i]) & 0xC0) == 0x80; };
    // The lead byte of the character the first byte beyond the cut belongs
    // to: at most three continuation bytes back.
    size_t lead = aMaxLength;
    while (lead > 0 && aMaxLength - lead < 3 && continues(lead)) --lead;
    const unsigned char first = static_cast<unsigned char>(aText[lead]);
    const size_t length = first >= 0xF0 && first < 0xF8   ? 4
                          : first >= 0xE0 && first < 0xF0 ? 3
                          : first >= 0xC0 && first < 0xE0 ? 2
                                                          : 1;
    // A character that starts before the cut and ends beyond it goes whole.
    return lead < aMaxLength && lead + length > aMaxLength ? lead : aMaxLength;
}

}  // namespace Kov

#endif
