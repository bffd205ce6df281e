/*
 * Two lookups, each a linear search of a small constant table. The first turns a font
 * character-set number into a code page. The second turns a code page into the name the text
 * decoders accept. A value not in a table gives 0 or an empty name. RtfReader treats 0 as "use the
 * document's code page" and an empty name as "not supported".
 */
#include "platform/RtfCodePage.h"

#include <array>
#include <utility>

namespace RtfCodePage {

int forCharset(int charset) {
    static constexpr std::array<std::pair<int, int>, 19> table{{
        {77, 10000}, {78, 10001}, {79, 10003}, {80, 10008}, {81, 10002}, {128, 932},  {129, 949},
        {130, 1361}, {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255},
        {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250},
    }};
    for (const auto& [set, codePage] : table) {
        if (set == charset) {
            return codePage;
        }
    }
    // Any charset missing from the table, including the ones that name no code page, gives 0.
    return 0;
}

QByteArray encodingName(int codePage) {
    // The nine pages from 1250 to 1258 are built from their number rather than listed: 1251 gives
    // "windows-1251".
    if (codePage >= 1250 && codePage <= 1258) {
        return "windows-" + QByteArray::number(codePage);
    }
    static constexpr std::array<std::pair<int, const char*>, 16> table{{
        {437, "IBM437"},
        {850, "IBM850"},
        {852, "IBM852"},
        {866, "IBM866"},
        {874, "windows-874"},
        {932, "Shift_JIS"},
        {936, "GBK"},
        {949, "windows-949"},
        {950, "Big5"},
        {1361, "johab"},
        {10000, "macintosh"},
        {10001, "Shift_JIS"},
        {10002, "Big5"},
        {10003, "EUC-KR"},
        {10008, "GB2312"},
        {65001, "UTF-8"},
    }};
    for (const auto& [page, name] : table) {
        if (page == codePage) {
            return name;
        }
    }
    // An empty name makes RtfReader ignore an \ansicpg or \cpg that asks for this page.
    return {};
}

}  // namespace RtfCodePage
