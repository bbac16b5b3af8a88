// Reading XML text into the document model: choosing the decoding, then one pass over the
// decoded UTF-8 text that builds the tree. Malformed input raises EXmlParseError with its
// position; every step consumes input, so the parse always ends.
#include "platform/xml/XmlDoc.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Utf8.h"
#include "platform/xml/AsciiCase.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <istream>
#include <iterator>
#include <sstream>
#include <unordered_map>

namespace {

// Deeper nesting is refused: the tree, the writer and the drawing walk recurse per level.
constexpr int kMaxDepth = 1000;
// A list holds fewer items than this.
constexpr std::size_t kMaxItems = std::size_t(1) << 31;
// Entities of the internal subset: references nest at most this deep, and all replacement
// text entered while reading one document adds up to at most four times its size (but may
// always reach 1 MB). A document past either bound is refused, so a few lines of nested
// declarations cannot make the reader build gigabytes.
constexpr int kMaxEntityDepth = 16;
constexpr std::size_t kMinEntityBudget = 1 << 20;
constexpr const char* kEntityTooLarge = "Entity expansion too large";

bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

constexpr std::array<bool, 256> StopTable(std::string_view AStops) {
    std::array<bool, 256> stop{};
    for (char c : AStops)
        stop[static_cast<unsigned char>(c)] = true;
    return stop;
}

// The characters that end a name: blanks and the markup characters > / = < " '.
constexpr auto kNameStop = StopTable(" \n\r\t>/=<\"'");
// Those of an element name, and the control characters, which no name holds.
constexpr auto kElementNameStop = [] {
    auto stop = kNameStop;
    for (int c = 0; c < 0x20; ++c)
        stop[std::size_t(c)] = true;
    return stop;
}();
// The characters that end a quoted value's plain run: its quote and the reference start.
constexpr auto kDoubleQuotedStop = StopTable("\"&");
constexpr auto kSingleQuotedStop = StopTable("'&");

// Whether the ASize bytes at A and B are equal; names are short, so the common sizes are
// compared by fixed-size loads instead of a call.
[[gnu::always_inline]] inline bool SameBytes(const char* A, const char* B, std::size_t ASize) {
    auto same = [&](std::size_t AAt, auto AWord) {
        decltype(AWord) a, b;
        std::memcpy(&a, A + AAt, sizeof a);
        std::memcpy(&b, B + AAt, sizeof b);
        return a == b;
    };
    if (ASize >= 8 && ASize <= 16) return same(0, uint64_t()) && same(ASize - 8, uint64_t());
    if (ASize >= 4 && ASize < 8) return same(0, uint32_t()) && same(ASize - 4, uint32_t());
    if (ASize >= 2 && ASize < 4) return same(0, uint16_t()) && same(ASize - 2, uint16_t());
    if (ASize < 2) return ASize == 0 || *A == *B;
    return std::memcmp(A, B, ASize) == 0;
}

// For N < 16: masks that keep the first N bytes of two words read from memory (little-endian).
constexpr auto kFirstBytes = [] {
    std::array<std::array<uint64_t, 2>, 16> masks{};
    for (std::size_t n = 0; n < 16; ++n) {
        masks[n][0] = n >= 8 ? ~uint64_t(0) : n == 0 ? 0 : ~uint64_t(0) >> (64 - 8 * n);
        masks[n][1] = n <= 8 ? 0 : ~uint64_t(0) >> (128 - 8 * n);
    }
    return masks;
}();

bool IsWhitespaceOnly(const char* b, const char* e) {
    for (; b < e; ++b) {
        if (!IsSpace(*b)) return false;
    }
    return true;
}

bool StartsWithNoCase(const char* p, const char* end, std::string_view s) {
    if (std::size_t(end - p) < s.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = p[i];
        if (c >= 'a' && c <= 'z') c = char(c - 32);
        if (c != s[i]) return false;
    }
    return true;
}

// The encoding named in an XML declaration at the very start of the bytes, or "".
std::string DeclaredEncoding(std::string_view bytes) {
    if (bytes.substr(0, 5) != "<?xml") return {};
    std::string_view decl = bytes.substr(0, bytes.find("?>", 5));
    std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    std::size_t q = decl.find_first_of("\"'", at);
    if (q == std::string_view::npos) return {};
    std::size_t qe = decl.find(decl[q], q + 1);
    if (qe == std::string_view::npos) return {};
    return std::string(decl.substr(q + 1, qe - q - 1));
}

enum class TCharset { Utf8, Cp1252, Unknown };

TCharset CharsetOf(const std::string& AName) {
    std::string n = AsciiLower(AName);
    if (n.empty() || n == "utf-8" || n == "utf8" || n == "utf-16" || n == "utf16")
        return TCharset::Utf8; // UTF-16 without a byte order mark is ASCII-compatible here
    if (n == "ansi" || n == "windows-1252" || n == "cp1252" || n == "iso-8859-1" ||
        n == "iso8859-1" || n == "latin1" || n == "latin-1" || n == "us-ascii" || n == "ascii" ||
        n == "iso-8859-15")
        return TCharset::Cp1252;
    return TCharset::Unknown;
}

std::string Utf16BytesToUtf8(std::string_view bytes, bool ABigEndian) {
    std::u16string u(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < u.size(); ++i) {
        auto b0 = static_cast<unsigned char>(bytes[2 * i]);
        auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
        u[i] = ABigEndian ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0);
    }
    return rtl::Utf16ToUtf8(u);
}

} // namespace

namespace {

// The bits of the bytes at AAt..AAt+ABytes (at most 32) that are not ASCII; 0 for none.
uint64_t NonAsciiBits(const char* AAt, std::size_t ABytes) {
    uint64_t w[4] = {};
    std::memcpy(w, AAt, ABytes);
    return (w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080u;
}

// Whether the bytes are well-formed UTF-8. ASCII is passed 32 or 8 bytes at a time, and
// within 8 bytes up to the first other byte; two-byte sequences are checked here, longer
// ones by the run-time library.
bool IsUtf8(std::string_view ABytes) {
    const std::size_t n = ABytes.size();
    std::size_t i = 0;
    while (i < n) {
        if (n - i >= 32 && NonAsciiBits(ABytes.data() + i, 32) == 0) {
            i += 32;
            continue;
        }
        if (n - i >= 8) { // little-endian order: the lowest set bit marks the first such byte
            uint64_t bits = NonAsciiBits(ABytes.data() + i, 8);
            if (std::endian::native == std::endian::little) {
                i += bits ? std::size_t(std::countr_zero(bits) / 8) : 8;
                if (!bits) continue;
            } else if (!bits) {
                i += 8;
                continue;
            }
        }
        auto c0 = static_cast<unsigned char>(ABytes[i]);
        if (c0 < 0x80) {
            ++i;
        } else if (c0 >= 0xC2 && c0 < 0xE0 && i + 1 < n &&
                   (static_cast<unsigned char>(ABytes[i + 1]) & 0xC0) == 0x80) {
            i += 2;
        } else {
            std::size_t start = i;
            if (rtl::NextCodePoint(ABytes, i) == 0xFFFD &&
                ABytes.substr(start, 3) != "\xEF\xBF\xBD")
                return false;
        }
    }
    return true;
}

} // namespace

std::string_view XmlLenientUtf8(std::string_view ABytes, std::string& ABuffer) {
    if (IsUtf8(ABytes)) return ABytes;
    ABuffer.clear();
    ABuffer.reserve(ABytes.size() + ABytes.size() / 4);
    std::size_t i = 0;
    while (i < ABytes.size()) {
        if (static_cast<unsigned char>(ABytes[i]) < 0x80) {
            ABuffer += ABytes[i++];
            continue;
        }
        std::size_t start = i;
        char32_t c = rtl::NextCodePoint(ABytes, i);
        if (c == 0xFFFD && ABytes.substr(start, 3) != "\xEF\xBF\xBD") {
            ABuffer += rtl::Cp1252ToUtf8(ABytes.substr(start, 1));
            i = start + 1;
        } else {
            ABuffer.append(ABytes.substr(start, i - start));
        }
    }
    return ABuffer;
}

std::string XmlLenientUtf8(std::string_view ABytes) {
    std::string buffer;
    std::string_view text = XmlLenientUtf8(ABytes, buffer);
    return text.data() == buffer.data() ? std::move(buffer) : std::string(text);
}

// Decodes the bytes of an XML file into UTF-8: a byte order mark decides first, then the
// file's own declaration, then the encoding preset on the document before loading (the
// program sets "ANSI" for files it knows are not UTF-8). Bytes that are not well-formed
// UTF-8 in a UTF-8 document are read as Windows-1252, each on its own, so nothing is dropped.
std::string_view TXmlDoc::DecodeBytes(std::string_view ABytes, const std::string& APresetEncoding,
                                      std::string& ABuffer) {
    if (ABytes.size() >= 2) {
        auto b0 = static_cast<unsigned char>(ABytes[0]), b1 = static_cast<unsigned char>(ABytes[1]);
        if (b0 == 0xFF && b1 == 0xFE) return ABuffer = Utf16BytesToUtf8(ABytes.substr(2), false);
        if (b0 == 0xFE && b1 == 0xFF) return ABuffer = Utf16BytesToUtf8(ABytes.substr(2), true);
    }
    if (ABytes.substr(0, 3) == "\xEF\xBB\xBF") return XmlLenientUtf8(ABytes.substr(3), ABuffer);
    std::string declared = DeclaredEncoding(ABytes);
    TCharset charset = CharsetOf(declared.empty() ? APresetEncoding : declared);
    if (charset == TCharset::Unknown) {
        if (!declared.empty())
            throw EXmlParseError("Unsupported encoding \"" + declared + "\"", 0, 1, 1);
        charset = TCharset::Cp1252; // an unknown preset means the 8-bit code page
    }
    if (charset == TCharset::Utf8) return XmlLenientUtf8(ABytes, ABuffer);
    return ABuffer = rtl::Cp1252ToUtf8(ABytes);
}

namespace {

// The code of the reference between '&' and ';' (without them), or 0 when it is not one.
char32_t ReferenceCode(std::string_view ent) {
    if (ent == "lt") return '<';
    if (ent == "gt") return '>';
    if (ent == "amp") return '&';
    if (ent == "quot") return '"';
    if (ent == "apos") return '\'';
    if (ent.size() < 2 || ent[0] != '#') return 0;
    bool hex = ent[1] == 'x';
    std::string_view digits = ent.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    char32_t code = 0;
    for (char d : digits) {
        int v = d >= '0' && d <= '9'          ? d - '0'
                : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                              : -1;
        if (v < 0 || code > 0x10FFFF) return 0;
        code = code * (hex ? 16 : 10) + char32_t(v);
    }
    return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF) ? code : 0;
}

// AOut becomes AValue with its references decoded; an unknown one is kept as it stands.
// The ';' is looked for only within the longest reference, so the work stays linear.
void UnescapeInto(std::string_view AValue, std::string& AOut) {
    std::size_t amp = AValue.find('&');
    if (amp != std::string_view::npos) AOut.reserve(AValue.size());
    AOut.assign(AValue.substr(0, amp));
    while (amp != std::string_view::npos) {
        std::size_t semi = AValue.substr(amp + 1, 12).find(';');
        char32_t code =
            semi == std::string_view::npos ? 0 : ReferenceCode(AValue.substr(amp + 1, semi));
        std::size_t from = amp + 1;
        if (code) {
            rtl::AppendUtf8(AOut, code);
            from += semi + 1;
        } else {
            AOut += '&';
        }
        amp = AValue.find('&', from);
        AOut.append(AValue.substr(from, amp == std::string_view::npos ? amp : amp - from));
    }
}

} // namespace

std::string TXmlDoc::Unescape(std::string_view AValue) {
    std::string out;
    UnescapeInto(AValue, out);
    return out;
}

// One parse of decoded text into a cleared document.
class TXmlParser {
public:
    TXmlParser(TXmlDoc& ADoc, std::string_view AText)
        : FDoc(ADoc), FBegin(AText.data()), FTextEnd(AText.data() + AText.size()), p(AText.data()),
          FEnd(FTextEnd), FParent(ADoc.Root()),
          FEntityBudget(std::max(4 * AText.size(), kMinEntityBudget)) {}
    ~TXmlParser() { ::operator delete(FAttrItems); }
    TXmlParser(const TXmlParser&) = delete;
    TXmlParser& operator=(const TXmlParser&) = delete;

    void Run() {
        FOpenAt.push_back(0);
        while (p < FEnd)
            Step();
        if (FParent != FDoc.Root()) Fail("Element <" + FParent->Name + "> is not closed", FEnd);
        AdoptChildren(*FDoc.Root());
    }

private:
    enum class TTagEnd { Close, SelfClose, RangeEnd, Error };

    // A general entity declared in the internal subset of the DOCTYPE.
    struct TEntity {
        std::string_view Value; // the literal between its quotes, a view of the input text
        bool External = false;  // SYSTEM or PUBLIC: never read, references give no text
        bool Active = false;    // being expanded: a reference to it now is a cycle
        int8_t Markup = -1;     // whether its expansion holds markup; -1 unknown, 2 being found
    };

    // Reads one construct at p.
    void Step() {
        if (*p != '<') {
            ParseCharData();
        } else if (p + 1 < FEnd && p[1] == '/') {
            ParseEndTag();
        } else if (p + 1 < FEnd && p[1] == '!') {
            ParseDeclaration();
        } else if (p + 1 < FEnd && p[1] == '?') {
            ParseProcessingInstr();
        } else {
            ParseStartTag();
        }
    }

    [[noreturn]] void Fail(const std::string& AMessage, const char* AAt) const {
        if (FEntityRefAt) AAt = FEntityRefAt; // errors inside an entity point at its reference
        int line = 1, column = 1;
        for (const char* q = FBegin; q < AAt; ++q) {
            if (*q == '\n') {
                ++line;
                column = 1;
            } else if ((static_cast<unsigned char>(*q) & 0xC0) != 0x80) {
                ++column;
            }
        }
        throw EXmlParseError(AMessage, std::size_t(AAt - FBegin), line, column);
    }

    bool AtTopLevel() const { return FParent == FDoc.Root(); }
    bool Preserve() const { return FDoc.PreserveWhitespace(); }

    // A new child of the open element, allocated in the document's arena. It waits among
    // the pending nodes until its parent closes, so that each list is allocated once with
    // its final size.
    TXmlNode* NewNode(TXmlNodeType AType, TXmlString AName = {}) {
        TXmlNode* node = FDoc.NewNode(AType, AName, FParent);
        FPending.push_back(node);
        return node;
    }

    // Names repeat: a name met lately is kept once and shared (a small table by the name's
    // first sixteen bytes and its size, replaced on a miss).
    TXmlString Intern(std::string_view AName) { return Shared(FNames, AName); }

    // Short values and texts repeat too (numbers, colours, words): they are shared the same
    // way in a table of their own; longer ones are kept one by one.
    TXmlString KeepValue(std::string_view AText) {
        return AText.size() <= 16 ? Shared(FValues, AText) : FDoc.Keep(AText);
    }

    // A kept text with its first sixteen bytes as two words, the bytes past its end zero.
    struct TSharedSlot {
        uint64_t W0 = 0;
        uint64_t W1 = 0;
        TXmlString Text;
    };

    template <std::size_t N>
    TXmlString Shared(std::array<TSharedSlot, N>& ATable, std::string_view AText) {
        std::size_t index;
        return Shared(ATable, AText, index);
    }

    // The same, also giving the slot's index (0 for the empty text).
    template <std::size_t N>
    TXmlString Shared(std::array<TSharedSlot, N>& ATable, std::string_view AText,
                      std::size_t& AIndex) {
        const std::size_t n = AText.size();
        AIndex = 0;
        if (n == 0) return {};
        const char* at = AText.data();
        // Bytes of the input text may be read past the end of AText, up to the text's end.
        const char* readable = at >= FBegin && at < FTextEnd ? FTextEnd : at + n;
        uint64_t w[2] = {0, 0};
        if (std::endian::native == std::endian::little && readable - at >= 16) {
            std::memcpy(w, at, 16);
            if (n < 16) {
                w[0] &= kFirstBytes[n][0];
                w[1] &= kFirstBytes[n][1];
            }
        } else {
            std::memcpy(w, at, std::min<std::size_t>(n, 16));
        }
        constexpr int kBits = std::countr_zero(N);
        const uint64_t hash = ((w[0] ^ std::rotl(w[1], 29)) + n) * 0x9E3779B97F4A7C15u;
        AIndex = std::size_t(hash >> (64 - kBits));
        TSharedSlot& slot = ATable[AIndex];
        if (slot.Text.size() != n || slot.W0 != w[0] || slot.W1 != w[1] ||
            (n > 16 && !SameBytes(slot.Text.data() + 16, at + 16, n - 16))) {
            slot.Text = FDoc.Keep(AText);
            slot.W0 = w[0];
            slot.W1 = w[1];
        }
        return slot.Text;
    }

    // AText kept by the document, with references decoded when it has any.
    TXmlString KeepText(std::string_view ARaw, const char* AAt) {
        if (ARaw.find('&') == std::string_view::npos) return KeepValue(ARaw);
        Unescape(ARaw, FScratch, AAt);
        return KeepValue(FScratch);
    }

    // A copy of AItems[AFrom..] in the document's memory.
    template <class T> T* KeepList(const std::vector<T>& AItems, std::size_t AFrom = 0) {
        std::size_t n = AItems.size() - AFrom;
        T* items = FDoc.FArena.AllocateArray<T>(n);
        std::memcpy(static_cast<void*>(items), AItems.data() + AFrom, n * sizeof(T));
        return items;
    }

    // Moves the pending children of the element that closes into its list.
    void AdoptChildren(TXmlNode& AParent) {
        std::size_t first = FOpenAt.back();
        FOpenAt.pop_back();
        if (first == FPending.size()) return;
        TXmlNodeList& list = AParent.ChildNodes;
        list.FItems = KeepList(FPending, first);
        if (FPending.size() - first >= kMaxItems) Fail("Too many child nodes", p);
        list.FCount = uint32_t(FPending.size() - first);
        list.FGrown = 0;
        FPending.resize(first);
    }

    // A new attribute of the tag being read; ScanAttributes copies them to the node.
    void NewAttribute(TXmlString AName, TXmlString AValue, TXmlAttributeType AType) {
        if (FAttrCount == FAttrRoom) GrowAttributes();
        new (FAttrItems + FAttrCount++) TXmlAttribute(AName, AValue, AType);
    }

    void GrowAttributes() {
        static_assert(std::is_trivially_copyable_v<TXmlAttribute>);
        const std::size_t room = std::max<std::size_t>(16, 2 * FAttrRoom);
        auto* items = static_cast<TXmlAttribute*>(::operator new(room * sizeof(TXmlAttribute)));
        if (FAttrCount)
            std::memcpy(static_cast<void*>(items), FAttrItems, FAttrCount * sizeof(TXmlAttribute));
        ::operator delete(FAttrItems);
        FAttrItems = items;
        FAttrRoom = room;
    }

    // The attribute at the same place in the last element of the tag's name, when its name
    // is the one at ANameStart: the next element of a name mostly repeats the attributes of
    // the last in the same order, so their kept names and values are taken over after a
    // comparison of their bytes. Null otherwise.
    const TXmlAttribute* RepeatedAttribute(const char* ANameStart, std::size_t ASize) const {
        const std::size_t index = FAttrCount;
        if (index >= FRepeatCount) return nullptr;
        const TXmlAttribute* guess = FRepeat + index;
        if (guess->Name.size() != ASize || !SameBytes(guess->Name.data(), ANameStart, ASize))
            return nullptr;
        return guess;
    }

    TXmlNode* AddNode(TXmlNodeType AType, std::string_view AText) {
        FAfterStartTag = false;
        TXmlNode* node = NewNode(AType);
        node->Text = FDoc.Keep(AText);
        return node;
    }

    void ParseCharData() {
        const char* start = p;
        // Mostly blanks between two tags, which are dropped: passed without a search.
        const char* text = p;
        while (text < FEnd && IsSpace(*text))
            ++text;
        if (text < FEnd && *text == '<' && !Preserve()) {
            FAfterStartTag = false;
            p = text;
            return;
        }
        const char* lt = static_cast<const char*>(std::memchr(text, '<', std::size_t(FEnd - text)));
        p = lt ? lt : FEnd;
        // A reference to an entity holding markup ends the text; its content is read after it.
        TEntity* markup = nullptr;
        std::string_view markupName;
        const char* afterRef = nullptr;
        if (!FEntities.empty() && !AtTopLevel()) {
            std::string_view run(start, std::size_t(p - start));
            for (std::size_t amp = run.find('&'); amp != std::string_view::npos;
                 amp = run.find('&', amp + 1)) {
                std::size_t nameEnd = RefNameEnd(run, amp + 1);
                if (nameEnd >= run.size() || run[nameEnd] != ';') continue;
                std::string_view name = run.substr(amp + 1, nameEnd - amp - 1);
                TEntity* e = FindEntity(name);
                if (e && HasMarkup(*e, name, start + amp)) {
                    markup = e;
                    markupName = name;
                    p = start + amp;
                    afterRef = start + nameEnd + 1;
                    break;
                }
            }
        }
        bool blank = IsWhitespaceOnly(std::min(text, p), p); // start..text is blank
        std::string_view raw(start, std::size_t(p - start));
        if (AtTopLevel()) {
            if (!blank) Fail("Text outside the document element", start);
            if (Preserve()) AddNode(ntText, raw);
        } else if (FAfterStartTag) {
            FAfterStartTag = false;
            if (!blank || Preserve()) FParent->Text = KeepText(raw, start);
        } else if (!blank || Preserve()) {
            AddNode(ntText, {})->Text = KeepText(raw, start);
        }
        if (markup) ParseEntityContent(*markup, markupName, p, afterRef);
    }

    // ---- entities of the internal subset ----

    // The end of the name of a reference starting at AFrom: the first character that cannot
    // be part of one. Scans stop at the next '&', so reading all references stays linear.
    static std::size_t RefNameEnd(std::string_view AText, std::size_t AFrom) {
        static constexpr auto kRefStop = StopTable(" \n\r\t&;<>\"'");
        while (AFrom < AText.size() && !kRefStop[static_cast<unsigned char>(AText[AFrom])])
            ++AFrom;
        return AFrom;
    }

    TEntity* FindEntity(std::string_view AName) {
        auto it = FEntities.find(AName);
        return it == FEntities.end() ? nullptr : &it->second;
    }

    void EnterEntity(TEntity& AEntity, std::string_view AName, const char* AAt) {
        if (AEntity.Active) Fail("Entity \"" + std::string(AName) + "\" refers to itself", AAt);
        if (FEntityDepth >= kMaxEntityDepth || AEntity.Value.size() > FEntityBudget)
            Fail(kEntityTooLarge, AAt);
        FEntityBudget -= AEntity.Value.size();
        ++FEntityDepth;
        AEntity.Active = true;
    }

    void LeaveEntity(TEntity& AEntity) {
        --FEntityDepth;
        AEntity.Active = false;
    }

    // Whether the entity's expansion contains markup (and so is read as content, not as text).
    bool HasMarkup(TEntity& AEntity, std::string_view AName, const char* AAt) {
        if (AEntity.Markup == 2)
            Fail("Entity \"" + std::string(AName) + "\" refers to itself", AAt);
        if (AEntity.Markup >= 0) return AEntity.Markup == 1;
        std::string_view v = AEntity.Value;
        bool markup = v.find('<') != std::string_view::npos;
        AEntity.Markup = 2;
        for (std::size_t amp = v.find('&'); !markup && amp != std::string_view::npos;
             amp = v.find('&', amp + 1)) {
            std::size_t nameEnd = RefNameEnd(v, amp + 1);
            if (nameEnd >= v.size() || v[nameEnd] != ';') continue;
            std::string_view name = v.substr(amp + 1, nameEnd - amp - 1);
            TEntity* e = FindEntity(name);
            markup = e && HasMarkup(*e, name, AAt);
        }
        AEntity.Markup = markup ? 1 : 0;
        return markup;
    }

    // AOut becomes ARaw with its references decoded and declared entities expanded as text.
    void Unescape(std::string_view ARaw, std::string& AOut, const char* AAt) {
        if (FEntities.empty()) return UnescapeInto(ARaw, AOut);
        AOut.clear();
        ExpandInto(ARaw, AOut, AAt);
    }

    void ExpandInto(std::string_view ARaw, std::string& AOut, const char* AAt) {
        std::size_t from = 0;
        while (true) {
            std::size_t amp = ARaw.find('&', from);
            AOut.append(ARaw.substr(from, amp == std::string_view::npos ? amp : amp - from));
            if (amp == std::string_view::npos) return;
            from = amp + 1;
            std::size_t nameEnd = RefNameEnd(ARaw, from);
            if (nameEnd < ARaw.size() && ARaw[nameEnd] == ';') {
                std::string_view name = ARaw.substr(from, nameEnd - from);
                if (char32_t code = ReferenceCode(name)) {
                    rtl::AppendUtf8(AOut, code);
                    from = nameEnd + 1;
                    continue;
                }
                if (TEntity* e = FindEntity(name)) {
                    if (!e->External) {
                        EnterEntity(*e, name, AAt);
                        ExpandInto(e->Value, AOut, AAt);
                        LeaveEntity(*e);
                    }
                    from = nameEnd + 1;
                    continue;
                }
            }
            AOut += '&'; // not a reference: kept as it stands
        }
    }

    // Reads the replacement of a reference in content as content: its elements must close
    // inside it. Reading goes on at AAfter.
    void ParseEntityContent(TEntity& AEntity, std::string_view AName, const char* ARefAt,
                            const char* AAfter) {
        EnterEntity(AEntity, AName, ARefAt);
        const char* savedEnd = FEnd;
        const char* savedRefAt = FEntityRefAt;
        TXmlNode* savedParent = FEntityParent;
        if (!FEntityRefAt) FEntityRefAt = ARefAt;
        FEntityParent = FParent;
        p = AEntity.Value.data();
        FEnd = p + AEntity.Value.size();
        while (p < FEnd)
            Step();
        if (FParent != FEntityParent)
            Fail("Element <" + FParent->Name + "> is not closed in entity \"" + std::string(AName) +
                     "\"",
                 ARefAt);
        FEntityParent = savedParent;
        FEntityRefAt = savedRefAt;
        FEnd = savedEnd;
        p = AAfter;
        LeaveEntity(AEntity);
    }

    // The declarations of the internal subset [ABegin, AEnd): general entities are kept,
    // parameter entities, element, attribute-list and notation declarations, comments and
    // instructions are passed over. Nothing outside the document is ever read.
    void ReadInternalSubset(const char* ABegin, const char* AEnd) {
        const char* s = ABegin;
        auto starts = [&](std::string_view AText) {
            return std::size_t(AEnd - s) >= AText.size() &&
                   std::memcmp(s, AText.data(), AText.size()) == 0;
        };
        auto skipPast = [&](std::string_view ATerm, const char* AWhat) {
            std::string_view rest(s, std::size_t(AEnd - s));
            std::size_t at = rest.find(ATerm);
            if (at == std::string_view::npos) Fail(std::string(AWhat) + " is not closed", s);
            s += at + ATerm.size();
        };
        while (s < AEnd) {
            if (IsSpace(*s)) {
                ++s;
            } else if (starts("<!--")) {
                skipPast("-->", "Comment");
            } else if (starts("<?")) {
                skipPast("?>", "Processing instruction");
            } else if (starts("<!ENTITY")) {
                s = ReadEntityDecl(s, AEnd);
            } else if (starts("<!")) {
                s = SkipQuoted(s + 2, AEnd, '>');
                if (s >= AEnd) Fail("Declaration is not closed", s);
                ++s;
            } else if (*s == '%') { // a parameter entity reference: not read
                const char* semi = SkipQuoted(s, AEnd, ';');
                if (semi >= AEnd) Fail("Malformed DOCTYPE declaration", s);
                s = semi + 1;
            } else {
                Fail("Malformed DOCTYPE declaration", s);
            }
        }
    }

    // The first AStop at or after s outside quotes, or AEnd.
    static const char* SkipQuoted(const char* s, const char* AEnd, char AStop) {
        char quote = 0;
        for (; s < AEnd; ++s) {
            if (quote) {
                if (*s == quote) quote = 0;
            } else if (*s == '"' || *s == '\'') {
                quote = *s;
            } else if (*s == AStop) {
                break;
            }
        }
        return s;
    }

    // <!ENTITY [%] name ("value" | SYSTEM "uri" | PUBLIC "id" "uri" [NDATA n])> at ADecl;
    // returns the position after it. The first declaration of a name holds.
    const char* ReadEntityDecl(const char* ADecl, const char* AEnd) {
        const char* s = ADecl + 8;
        auto blanks = [&](bool ARequired) {
            const char* from = s;
            while (s < AEnd && IsSpace(*s))
                ++s;
            if (ARequired && s == from) Fail("Malformed entity declaration", ADecl);
        };
        auto literal = [&]() {
            if (s >= AEnd || (*s != '"' && *s != '\'')) Fail("Malformed entity declaration", ADecl);
            const char* close =
                static_cast<const char*>(std::memchr(s + 1, *s, std::size_t(AEnd - s - 1)));
            if (!close) Fail("Entity value is not closed", ADecl);
            std::string_view value(s + 1, std::size_t(close - s - 1));
            s = close + 1;
            return value;
        };
        blanks(true);
        bool parameter = s < AEnd && *s == '%';
        if (parameter) {
            ++s;
            blanks(true);
        }
        const char* nameStart = s;
        s = std::min(ScanName(s), AEnd);
        std::string_view name(nameStart, std::size_t(s - nameStart));
        if (name.empty()) Fail("Entity name expected", nameStart);
        blanks(true);
        TEntity entity;
        if (StartsWithNoCase(s, AEnd, "SYSTEM")) {
            s += 6;
            blanks(true);
            literal();
            entity.External = true;
        } else if (StartsWithNoCase(s, AEnd, "PUBLIC")) {
            s += 6;
            blanks(true);
            literal();
            blanks(true);
            literal();
            entity.External = true;
        } else {
            entity.Value = literal();
        }
        s = SkipQuoted(s, AEnd, '>'); // an NDATA notation name may stand before it
        if (s >= AEnd) Fail("Entity declaration is not closed", ADecl);
        if (!parameter && !ReferenceCode(name)) FEntities.try_emplace(name, entity);
        return s + 1;
    }

    const char* ScanName(const char* q, const std::array<bool, 256>& AStop = kNameStop) const {
        auto stops = [&AStop](const char* c) { return AStop[static_cast<unsigned char>(*c)]; };
        for (; FEnd - q >= 4; q += 4) { // four characters per bounds check
            if (stops(q)) return q;
            if (stops(q + 1)) return q + 1;
            if (stops(q + 2)) return q + 2;
            if (stops(q + 3)) return q + 3;
        }
        while (q < FEnd && !stops(q))
            ++q;
        return q;
    }

    void ParseStartTag() {
        const char* tagStart = p;
        const char* nameStart = p + 1;
        const char* nameEnd = ScanName(nameStart, kElementNameStop);
        if (nameEnd == nameStart || (nameEnd < FEnd && IsControl(*nameEnd)))
            Fail("Element name expected", nameStart);
        // document ::= prolog element Misc*: a second element at the top is not XML.
        if (AtTopLevel() && FDoc.FDocumentElement)
            Fail("Second document element <" + std::string(nameStart, nameEnd) + ">", tagStart);
        std::size_t slot = 0;
        TXmlNode* node =
            NewNode(ntElement, Shared(FNames, std::string_view(nameStart, nameEnd), slot));
        FAfterStartTag = false;
        p = nameEnd;
        const char* errAt = nullptr;
        std::string err;
        TAttributeMemo& memo = FAttributeMemo[slot];
        FRepeat = memo.Items;
        FRepeatCount = memo.Count;
        FRepeated = 0;
        TTagEnd end = ScanAttributes(FEnd, node->AttributeList, errAt, err);
        if (end == TTagEnd::Error) Fail(err, errAt);
        if (end == TTagEnd::RangeEnd) Fail("Tag <" + node->Name + "> is not closed", tagStart);
        // Names that repeat a checked list one by one hold no name twice either.
        const uint32_t count = node->AttributeList.FCount;
        if (!(FRepeated == count && FRepeatCount == count))
            if (const TXmlString* twice = DuplicateAttribute(node->AttributeList))
                Fail("Attribute \"" + *twice + "\" given twice in <" + node->Name + ">", tagStart);
        memo = {node->AttributeList.FItems, count};
        if (end == TTagEnd::SelfClose) {
            if (AtTopLevel() && !FDoc.FDocumentElement) FDoc.FDocumentElement = node;
            return;
        }
        if (++FDepth > kMaxDepth) Fail("Elements are nested too deeply", tagStart);
        FOpenAt.push_back(FPending.size());
        FParent = node;
        FAfterStartTag = true;
    }

    // Name characters are never control characters (a NUL byte is no name); blanks end one.
    static bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 && !IsSpace(c); }

    // Well-formedness: an attribute name appears once per tag. A few names are compared with
    // each other; many are sorted, which keeps a tag with very many attributes
    // linear-logarithmic. The name given twice, or null.
    const TXmlString* DuplicateAttribute(const TXmlAttributeList& AList) {
        const int n = AList.Count();
        if (n < 2) return nullptr;
        if (n <= 16) {
            for (int i = 1; i < n; ++i)
                for (int k = 0; k < i; ++k)
                    if (SameName(AList.FItems[i].Name, AList.FItems[k].Name))
                        return &AList.FItems[i].Name;
            return nullptr;
        }
        FNameSort.clear();
        for (const TXmlAttribute* attr : AList)
            FNameSort.push_back(&attr->Name);
        std::sort(FNameSort.begin(), FNameSort.end(),
                  [](const TXmlString* a, const TXmlString* b) { return *a < *b; });
        for (std::size_t i = 1; i < FNameSort.size(); ++i)
            if (*FNameSort[i] == *FNameSort[i - 1]) return FNameSort[i];
        return nullptr;
    }

    // Names read here are mostly shared, so equal ones mostly have the same characters.
    static bool SameName(const TXmlString& A, const TXmlString& B) {
        return A.size() == B.size() &&
               (A.data() == B.data() || SameBytes(A.data(), B.data(), A.size()));
    }

    // Reads attributes from p up to the end of the tag (or of ARangeEnd for instructions)
    // into the empty AList, also those read before an error.
    TTagEnd ScanAttributes(const char* ARangeEnd, TXmlAttributeList& AList, const char*& AErrAt,
                           std::string& AErr) {
        FAttrCount = 0;
        TTagEnd end = ScanAttributeList(ARangeEnd, AErrAt, AErr);
        if (FAttrCount) {
            if (FAttrCount >= kMaxItems) throw std::bad_alloc();
            AList.FItems = FDoc.FArena.AllocateArray<TXmlAttribute>(FAttrCount);
            std::memcpy(static_cast<void*>(AList.FItems), FAttrItems,
                        FAttrCount * sizeof(TXmlAttribute));
            AList.FCount = uint32_t(FAttrCount);
            AList.FGrown = 0;
            FAttrCount = 0;
        }
        return end;
    }

    TTagEnd ScanAttributeList(const char* ARangeEnd, const char*& AErrAt, std::string& AErr) {
        while (true) {
            while (p < ARangeEnd && IsSpace(*p))
                ++p;
            if (p >= ARangeEnd) return TTagEnd::RangeEnd;
            if (*p == '>') {
                ++p;
                return TTagEnd::Close;
            }
            if (*p == '/') {
                if (p + 1 < ARangeEnd && p[1] == '>') {
                    p += 2;
                    return TTagEnd::SelfClose;
                }
                AErrAt = p;
                AErr = "'>' expected after '/'";
                return TTagEnd::Error;
            }
            const char* nameStart = p;
            const char* nameEnd = std::min(ScanName(p), ARangeEnd);
            if (nameEnd == nameStart) {
                AErrAt = p;
                AErr = "Attribute name expected";
                return TTagEnd::Error;
            }
            std::string_view name(nameStart, nameEnd);
            const TXmlAttribute* repeated = RepeatedAttribute(nameStart, name.size());
            FRepeated += repeated != nullptr;
            const TXmlString keptName = repeated ? repeated->Name : Intern(name);
            p = nameEnd;
            while (p < ARangeEnd && IsSpace(*p))
                ++p;
            if (p >= ARangeEnd || *p != '=') { // a bare attribute
                NewAttribute(keptName, {}, atSingle);
                continue;
            }
            ++p;
            while (p < ARangeEnd && IsSpace(*p))
                ++p;
            if (p >= ARangeEnd || (*p != '"' && *p != '\'')) {
                AErrAt = p;
                AErr = "Quoted value expected for attribute \"" + std::string(name) + "\"";
                return TTagEnd::Error;
            }
            const char quote = *p;
            const char* valueStart = p + 1;
            const auto& stop = quote == '"' ? kDoubleQuotedStop : kSingleQuotedStop;
            const char* valueEnd = valueStart;
            while (valueEnd < ARangeEnd && !stop[static_cast<unsigned char>(*valueEnd)])
                ++valueEnd;
            bool hasReference = valueEnd < ARangeEnd && *valueEnd == '&';
            if (hasReference) {
                const void* close = std::memchr(valueEnd, quote, std::size_t(ARangeEnd - valueEnd));
                valueEnd = close ? static_cast<const char*>(close) : ARangeEnd;
            }
            if (valueEnd >= ARangeEnd) {
                AErrAt = p;
                AErr = "Value of attribute \"" + std::string(name) + "\" is not closed";
                return TTagEnd::Error;
            }
            std::string_view value(valueStart, valueEnd);
            if (hasReference)
                NewAttribute(keptName, KeepText(value, valueStart), atValue);
            else if (repeated && repeated->FValue.size() == value.size() &&
                     SameBytes(repeated->FValue.data(), valueStart, value.size()))
                NewAttribute(keptName, repeated->FValue, atValue);
            else
                NewAttribute(keptName, KeepValue(value), atValue);
            p = valueEnd + 1;
        }
    }

    void ParseEndTag() {
        const char* tagStart = p;
        const char* nameStart = p + 2;
        // Mostly the name of the open element follows: it then needs no scan of its own.
        std::string_view open = FParent->Name;
        const char* nameEnd = nameStart + open.size();
        const bool same = !open.empty() && FEnd - nameStart > std::ptrdiff_t(open.size()) &&
                          SameBytes(nameStart, open.data(), open.size()) &&
                          kNameStop[static_cast<unsigned char>(*nameEnd)];
        if (!same) nameEnd = ScanName(nameStart);
        std::string_view name(nameStart, std::size_t(nameEnd - nameStart));
        p = nameEnd;
        while (p < FEnd && IsSpace(*p))
            ++p;
        if (p >= FEnd || *p != '>') Fail("'>' expected in end tag", p);
        ++p;
        if (AtTopLevel() || FParent == FEntityParent)
            Fail("Unexpected end tag </" + std::string(name) + ">", tagStart);
        if (!same && !FDoc.IsSame(FParent->Name, name))
            Fail("End tag </" + std::string(name) + "> does not match <" + FParent->Name + ">",
                 tagStart);
        TXmlNode* closed = FParent;
        AdoptChildren(*closed);
        FParent = FParent->Parent;
        --FDepth;
        FAfterStartTag = false;
        if (AtTopLevel() && !FDoc.FDocumentElement) FDoc.FDocumentElement = closed;
    }

    // Finds ATerm from p; returns its start, or fails naming the construct.
    const char* FindTerm(std::string_view ATerm, const char* AFrom, const char* AWhat) const {
        std::string_view rest(AFrom, std::size_t(FEnd - AFrom));
        std::size_t at = rest.find(ATerm);
        if (at == std::string_view::npos) Fail(std::string(AWhat) + " is not closed", p);
        return AFrom + at;
    }

    void ParseDeclaration() {
        if (FEnd - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
            const char* term = FindTerm("-->", p + 4, "Comment");
            AddNode(ntComment, std::string_view(p + 4, term));
            p = term + 3;
        } else if (FEnd - p >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0) {
            const char* term = FindTerm("]]>", p + 9, "CDATA section");
            AddNode(ntCData, std::string_view(p + 9, term));
            p = term + 3;
        } else if (StartsWithNoCase(p + 2, FEnd, "DOCTYPE")) {
            ParseDocType();
        } else {
            Fail("Unknown markup declaration", p);
        }
    }

    // <!DOCTYPE ...> with an optional internal subset in brackets; quotes may hide > and ].
    void ParseDocType() {
        const char* bodyStart = p + 9;
        const char* q = bodyStart;
        const char* subset = nullptr; // the internal subset: subset..subsetEnd
        const char* subsetEnd = nullptr;
        char quote = 0;
        int depth = 0;
        for (; q < FEnd; ++q) {
            char c = *q;
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                if (depth++ == 0 && !subset) subset = q + 1;
            } else if (c == ']') {
                if (depth > 0 && --depth == 0 && !subsetEnd) subsetEnd = q;
            } else if (c == '>' && depth == 0) {
                break;
            }
        }
        if (q >= FEnd) Fail("DOCTYPE declaration is not closed", p);
        // Only the DOCTYPE before the document element declares entities.
        bool first = !FSeenDocType;
        FSeenDocType = true;
        if (first && subset && subsetEnd && AtTopLevel() && !FDoc.FDocumentElement)
            ReadInternalSubset(subset, subsetEnd);
        AddNode(ntDocType, std::string_view(bodyStart, q));
        p = q + 1;
    }

    void ParseProcessingInstr() {
        const char* start = p;
        const char* term = FindTerm("?>", p + 2, "Processing instruction");
        std::string_view content(p + 2, std::size_t(term - (p + 2)));
        p = term + 2;
        const char* nameEnd = ScanName(content.data());
        std::string name(content.data(), std::min(nameEnd, term));
        if (name.empty()) Fail("Processing instruction name expected", start + 2);
        bool isDecl = AsciiLower(name) == "xml";
        TXmlNode* node = AddNode(isDecl ? ntXmlDecl : ntProcessingInstr, {});
        node->Name = Intern(name);
        bool parseAttrs = isDecl || FDoc.Options.Has(doParseProcessingInstr);
        if (parseAttrs) {
            const char* saved = p;
            p = content.data() + name.size();
            FRepeatCount = 0;
            const char* errAt = nullptr;
            std::string err;
            TTagEnd end = ScanAttributes(term, node->AttributeList, errAt, err);
            p = saved;
            if (end != TTagEnd::RangeEnd) {
                if (isDecl)
                    Fail(end == TTagEnd::Error ? err : "Malformed XML declaration",
                         errAt ? errAt : start);
                parseAttrs = false; // free-form instruction text: keep it as text
            }
        }
        if (isDecl) {
            FDoc.FHeader = node;
        } else if (!parseAttrs) {
            node->AttributeList.Clear();
            node->Text = FDoc.Keep(content);
        }
    }

    TXmlDoc& FDoc;
    const char* FBegin;
    const char* FTextEnd; // the end of the whole text (FEnd is that of an entity being read)
    const char* p;
    const char* FEnd;
    TXmlNode* FParent;
    int FDepth = 0;
    std::unordered_map<std::string_view, TEntity> FEntities;
    std::size_t FEntityBudget;          // replacement bytes that may still be entered
    int FEntityDepth = 0;               // references being expanded
    const char* FEntityRefAt = nullptr; // the outermost reference whose content is being read
    TXmlNode* FEntityParent = nullptr;  // the element open at that reference
    bool FSeenDocType = false;
    bool FAfterStartTag = false; // the next character data is the open element's own Text
    // Children of the open elements, in document order; FOpenAt holds where the children of
    // each open element (and first of the document) begin.
    std::vector<TXmlNode*> FPending;
    std::vector<std::size_t> FOpenAt;
    // The attributes of the tag being read, in storage kept for the whole parse.
    TXmlAttribute* FAttrItems = nullptr;
    std::size_t FAttrCount = 0;
    std::size_t FAttrRoom = 0;
    std::vector<const TXmlString*> FNameSort; // the names of a tag with many attributes
    std::array<TSharedSlot, 256> FNames{};    // names met lately
    std::array<TSharedSlot, 512> FValues{};   // short values and texts met lately
    // The attributes of the last element of each name in FNames, by the name's slot.
    struct TAttributeMemo {
        const TXmlAttribute* Items = nullptr;
        uint32_t Count = 0;
    };
    std::array<TAttributeMemo, 256> FAttributeMemo{};
    const TXmlAttribute* FRepeat = nullptr; // the tag being read: the memo of its name
    std::size_t FRepeatCount = 0;
    std::size_t FRepeated = 0; // its attributes found at their place in FRepeat
    std::string FScratch;      // text being decoded
};

void TXmlDoc::ParseText(std::string_view AText) {
    Clear();
    try {
        TXmlParser(*this, AText).Run();
    } catch (...) {
        Clear();
        throw;
    }
}

void TXmlDoc::LoadFromBytes(std::string_view ABytes) {
    std::string buffer;
    ParseText(DecodeBytes(ABytes, Encoding(), buffer));
}

void TXmlDoc::SetText(std::string_view AValue) {
    if (AValue.substr(0, 3) == "\xEF\xBB\xBF") AValue.remove_prefix(3);
    std::string buffer;
    ParseText(XmlLenientUtf8(AValue, buffer));
}

void TXmlDoc::LoadFromStream(std::istream& AStream, int /*ABufferSize*/) {
    std::string bytes{std::istreambuf_iterator<char>(AStream), std::istreambuf_iterator<char>()};
    LoadFromBytes(bytes);
}

void TXmlDoc::LoadFromFile(const std::string& AFileName, int /*ABufferSize*/) {
    LoadFromBytes(rtl::ReadFileBytes(AFileName));
}
