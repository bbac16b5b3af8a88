/*
 * Two macro lists generate both the enums and the matching name arrays, so an entry's position is
 * at once its numeric value and its array index. QvGDIIndexDictionary relies on that to turn a
 * name array back into a map from name to enum value. Lookup by name comes in two forms: a
 * fixed-size probing table that refers to the caller's texts and is filled with Add before Find is
 * used, and a hash map that owns its keys and accepts string views. The functions at the end hand
 * out const references to dictionaries of the second kind and to a map from colour value to
 * keyword.
 */
#pragma once
// HTML tag and attribute kinds with their names, and the process-wide dictionaries the CSS parser
// and the SVG reader and writer look names up in: tags, attributes and the CSS colour keywords
// in both directions. The dictionaries are filled once on first use and never change, so
// reading them needs no lock; keys are compared exactly (callers pass lower-case names).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

// The tag and attribute lists, written once: X(word, name).
#define QV_HTML_TAGS(X)                                                                            \
    X(TEXT, "text")                                                                                \
    X(DOCUMENT, "document")                                                                        \
    X(A, "a")                                                                                      \
    X(ABBR, "abbr")                                                                                \
    X(ACRONYM, "acronym")                                                                          \
    X(ADDRESS, "address")                                                                          \
    X(APPLET, "applet")                                                                            \
    X(AREA, "area")                                                                                \
    X(B, "b")                                                                                      \
    X(BASE, "base")                                                                                \
    X(BASEFONT, "basefont")                                                                        \
    X(BDO, "bdo")                                                                                  \
    X(BIG, "big")                                                                                  \
    X(BLOCKQUOTE, "blockquote")                                                                    \
    X(BODY, "body")                                                                                \
    X(BR, "br")                                                                                    \
    X(BUTTON, "button")                                                                            \
    X(CAPTION, "caption")                                                                          \
    X(CENTER, "center")                                                                            \
    X(CITE, "cite")                                                                                \
    X(CODE, "code")                                                                                \
    X(COL, "col")                                                                                  \
    X(COLGROUP, "colgroup")                                                                        \
    X(DD, "dd")                                                                                    \
    X(DEL, "del")                                                                                  \
    X(DFN, "dfn")                                                                                  \
    X(DIR, "dir")                                                                                  \
    X(DIV, "div")                                                                                  \
    X(DL, "dl")                                                                                    \
    X(DT, "dt")                                                                                    \
    X(EM, "em")                                                                                    \
    X(FIELDSET, "fieldset")                                                                        \
    X(FONT, "font")                                                                                \
    X(FORM, "form")                                                                                \
    X(FRAME, "frame")                                                                              \
    X(FRAMESET, "frameset")                                                                        \
    X(H1, "h1")                                                                                    \
    X(H2, "h2")                                                                                    \
    X(H3, "h3")                                                                                    \
    X(H4, "h4")                                                                                    \
    X(H5, "h5")                                                                                    \
    X(H6, "h6")                                                                                    \
    X(HEAD, "head")                                                                                \
    X(HR, "hr")                                                                                    \
    X(HTML, "html")                                                                                \
    X(I, "i")                                                                                      \
    X(IFRAME, "iframe")                                                                            \
    X(ILAYER, "ilayer")                                                                            \
    X(IMG, "img")                                                                                  \
    X(INPUT, "input")                                                                              \
    X(INS, "ins")                                                                                  \
    X(ISINDEX, "isindex")                                                                          \
    X(KBD, "kbd")                                                                                  \
    X(LABEL, "label")                                                                              \
    X(LAYER, "layer")                                                                              \
    X(LEGEND, "legend")                                                                            \
    X(LI, "li")                                                                                    \
    X(LINK, "link")                                                                                \
    X(MAP, "map")                                                                                  \
    X(MENU, "menu")                                                                                \
    X(META, "meta")                                                                                \
    X(NOFRAMES, "noframes")                                                                        \
    X(NOLAYER, "nolayer")                                                                          \
    X(NOSCRIPT, "noscript")                                                                        \
    X(OBJECT, "object")                                                                            \
    X(OL, "ol")                                                                                    \
    X(OPTGROUP, "optgroup")                                                                        \
    X(OPTION, "option")                                                                            \
    X(P, "p")                                                                                      \
    X(PARAM, "param")                                                                              \
    X(PRE, "pre")                                                                                  \
    X(Q, "q")                                                                                      \
    X(S, "s")                                                                                      \
    X(SAMP, "samp")                                                                                \
    X(SCRIPT, "script")                                                                            \
    X(SELECT, "select")                                                                            \
    X(SMALL, "small")                                                                              \
    X(SPAN, "span")                                                                                \
    X(STRIKE, "strike")                                                                            \
    X(STRONG, "strong")                                                                            \
    X(STYLE, "style")                                                                              \
    X(SUB, "sub")                                                                                  \
    X(SUP, "sup")                                                                                  \
    X(TABLE, "table")                                                                              \
    X(TBODY, "tbody")                                                                              \
    X(TD, "td")                                                                                    \
    X(TEXTAREA, "textarea")                                                                        \
    X(TFOOT, "tfoot")                                                                              \
    X(TH, "th")                                                                                    \
    X(THEAD, "thead")                                                                              \
    X(TITLE, "title")                                                                              \
    X(TR, "tr")                                                                                    \
    X(TT, "tt")                                                                                    \
    X(U, "u")                                                                                      \
    X(UL, "ul")                                                                                    \
    X(VAR, "var")                                                                                  \
    X(DOCTYPE, "doctype")                                                                          \
    X(UNKNOWN, "unknown")                                                                          \
    X(EOF, "eof")

// The first argument is pasted into an identifier, so it cannot hold a hyphen, while the second is
// the text that gets looked up: HttpEquiv stands beside "http-equiv". Order matters, because an
// entry's position becomes its enum value; inserting one in the middle shifts each later value by
// one. Every line but the last needs its trailing backslash, or the list ends early.
#define QV_HTML_ATTRIBUTES(X)                                                                      \
    X(Abbr, "abbr")                                                                                \
    X(AcceptCharset, "acceptcharset")                                                              \
    X(Accept, "accept")                                                                            \
    X(Accesskey, "accesskey")                                                                      \
    X(Action, "action")                                                                            \
    X(Align, "align")                                                                              \
    X(Alt, "alt")                                                                                  \
    X(Archive, "archive")                                                                          \
    X(Axis, "axis")                                                                                \
    X(Background, "background")                                                                    \
    X(Bgcolor, "bgcolor")                                                                          \
    X(Border, "border")                                                                            \
    X(Cellpadding, "cellpadding")                                                                  \
    X(Char, "char")                                                                                \
    X(Charoff, "charoff")                                                                          \
    X(Charset, "charset")                                                                          \
    X(Checked, "checked")                                                                          \
    X(Cite, "cite")                                                                                \
    X(Class, "class")                                                                              \
    X(Classid, "classid")                                                                          \
    X(Clear, "clear")                                                                              \
    X(Code, "code")                                                                                \
    X(Codebase, "codebase")                                                                        \
    X(Codetype, "codetype")                                                                        \
    X(Color, "color")                                                                              \
    X(Cols, "cols")                                                                                \
    X(Colspan, "colspan")                                                                          \
    X(Compact, "compact")                                                                          \
    X(Content, "content")                                                                          \
    X(Coords, "coords")                                                                            \
    X(Data, "data")                                                                                \
    X(Datetime, "datetime")                                                                        \
    X(Declare, "declare")                                                                          \
    X(Defer, "defer")                                                                              \
    X(Dir, "dir")                                                                                  \
    X(Disabled, "disabled")                                                                        \
    X(Enctype, "enctype")                                                                          \
    X(Face, "face")                                                                                \
    X(For, "for")                                                                                  \
    X(Frame, "frame")                                                                              \
    X(Frameborder, "frameborder")                                                                  \
    X(Headers, "headers")                                                                          \
    X(Height, "height")                                                                            \
    X(Href, "href")                                                                                \
    X(Hreflang, "hreflang")                                                                        \
    X(Hspace, "hspace")                                                                            \
    X(HttpEquiv, "http-equiv")                                                                     \
    X(Id, "id")                                                                                    \
    X(Ismap, "ismap")                                                                              \
    X(Label, "label")                                                                              \
    X(Lang, "lang")                                                                                \
    X(Language, "language")                                                                        \
    X(Link, "link")                                                                                \
    X(Leftmargin, "leftmargin")                                                                    \
    X(Longdesc, "longdesc")                                                                        \
    X(Marginheight, "marginheight")                                                                \
    X(Marginwidth, "marginwidth")                                                                  \
    X(Maxlength, "maxlength")                                                                      \
    X(Media, "media")                                                                              \
    X(Method, "method")                                                                            \
    X(Multiple, "multiple")                                                                        \
    X(Name, "name")                                                                                \
    X(NoHref, "nohref")                                                                            \
    X(NoResize, "noresize")                                                                        \
    X(NoShade, "noshade")                                                                          \
    X(NoWrap, "nowrap")                                                                            \
    X(Object, "object")                                                                            \
    X(OnBlur, "onblur")                                                                            \
    X(OnChange, "onchange")                                                                        \
    X(OnClick, "onclick")                                                                          \
    X(OnDblclick, "ondblclick")                                                                    \
    X(OnFocus, "onfocus")                                                                          \
    X(OnKeydown, "onkeydown")                                                                      \
    X(OnKeypress, "onkeypress")                                                                    \
    X(OnKeyup, "onkeyup")                                                                          \
    X(OnLoad, "onload")                                                                            \
    X(OnMousedown, "onmousedown")                                                                  \
    X(OnMousemove, "onmousemove")                                                                  \
    X(OnMouseout, "onmouseout")                                                                    \
    X(OnMouseover, "onmouseover")                                                                  \
    X(OnMouseup, "onmouseup")                                                                      \
    X(OnReset, "onreset")                                                                          \
    X(OnSelect, "onselect")                                                                        \
    X(OnSubmit, "onsubmit")                                                                        \
    X(OnUnload, "onunload")                                                                        \
    X(Profile, "profile")                                                                          \
    X(Prompt, "prompt")                                                                            \
    X(Adonl, "adonl")                                                                              \
    X(Rel, "rel")                                                                                  \
    X(Rev, "rev")                                                                                  \
    X(Rows, "rows")                                                                                \
    X(Rowspan, "rowspan")                                                                          \
    X(Rules, "rules")                                                                              \
    X(Scheme, "scheme")                                                                            \
    X(Scope, "scope")                                                                              \
    X(Scrolling, "scrolling")                                                                      \
    X(Selected, "selected")                                                                        \
    X(Shape, "shape")                                                                              \
    X(Size, "size")                                                                                \
    X(Span, "span")                                                                                \
    X(Src, "src")                                                                                  \
    X(Standby, "standby")                                                                          \
    X(Start, "start")                                                                              \
    X(Style, "style")                                                                              \
    X(Summary, "summary")                                                                          \
    X(Tabindex, "tabindex")                                                                        \
    X(Target, "target")                                                                            \
    X(Text, "text")                                                                                \
    X(Title, "title")                                                                              \
    X(Topmargin, "topmargin")                                                                      \
    X(Type, "type")                                                                                \
    X(Usemap, "usemap")                                                                            \
    X(Valign, "valign")                                                                            \
    X(Value, "value")                                                                              \
    X(Valuetype, "valuetype")                                                                      \
    X(Version, "version")                                                                          \
    X(Vlink, "vlink")                                                                              \
    X(Vspace, "vspace")                                                                            \
    X(Width, "width")                                                                              \
    X(Unknown, "unknown")

// 99 tags (0..98), heBeginEndtags (99), then the 99 end tags (100..198) in the same order.
enum TQVRHTagId : uint8_t {
// Each word becomes an enumerator with the prefix he, numbered from 0 in list order: heTEXT is 0,
// heDOCUMENT 1, heA 2. The enum is unscoped, so the prefix also keeps these names apart from
// others in the same scope. Because the word is an operand of ##, it is not macro-expanded first,
// and the entry EOF gives heEOF even where a standard header has defined EOF as a macro.
#define QV_X(w, n) he##w,
    // The first expansion supplies the start tags. It must stay ahead of the marker and the end
    // tags, because the name array below holds one text per start tag and is indexed from 0.
    QV_HTML_TAGS(QV_X)
#undef QV_X
        heBeginEndtags,
// The marker takes one value, so an end tag is its start tag plus 100: heDIV is 27 and heEndDIV is
// 127. The distance is the list length plus one and moves when a tag is added. With n tags the
// last end tag has the value 2n, which must fit in the uint8_t below the enum, so the list can
// hold at most 127 entries.
#define QV_X(w, n) heEnd##w,
    // The same list is expanded a second time with another QV_X, which is why the macro is
    // undefined after each use: defining it again with a different body while it still exists is
    // an error.
    QV_HTML_TAGS(QV_X)
#undef QV_X
};

// Indexed by the start-tag value, so QVRHTagNames[heDIV] is "div". There are no entries for
// heBeginEndtags or the end tags; an end tag's value must have 100 taken off before it can serve
// as an index. Being inline, the array is one object shared by all sources that include the
// header, rather than a copy in each.
inline constexpr const char* QVRHTagNames[] = {
#define QV_X(w, n) n,
    QV_HTML_TAGS(QV_X)
#undef QV_X
};

// Values run from 0 for eaAbbr to 119 for eaUnknown, in list order. The one-byte underlying type
// leaves room for 256 attributes; an entry beyond that would not compile, because its value no
// longer fits.
enum TElementAttributeID : uint8_t {
// The prefix ea keeps attributes apart from tags of the same word, such as eaCite and heCITE,
// since both enums put their names into the enclosing scope.
#define QV_X(w, n) ea##w,
    QV_HTML_ATTRIBUTES(QV_X)
#undef QV_X
};

// Parallel to TElementAttributeID: AttributeNames[eaAlign] is entry 5, "align". Both come from one
// list, so an attribute is added there and never here alone, and the two cannot drift apart.
inline constexpr const char* AttributeNames[] = {
#define QV_X(w, n) n,
    QV_HTML_ATTRIBUTES(QV_X)
#undef QV_X
};

// A fixed table of names (static texts, which must outlive it) with their values, looked up by
// a hash of the length and three of the characters with linear probing: the names of a
// vocabulary differ there nearly always, and a name is hashed without a loop over it. Slots is
// a power of two, well over the count of names.
template <class T, size_t Slots> class TQvGDINameTable {
    // Hash and the probing step wrap an index with & (Slots - 1), which equals a remainder only
    // for a power of two. 256 & 255 is 0 and passes; 100 & 99 is 96 and is rejected. With such a
    // size some slots could never be reached by the mask.
    static_assert((Slots & (Slots - 1)) == 0, "a power of two");

public:
    // A name given twice keeps its first value.
    void Add(std::string_view AName, T AValue) {
        // The name must not be empty: Hash reads its first character, and an empty name is also
        // the mark of a free slot. Only the view is stored, so the characters stay where the
        // caller keeps them.
        size_t i = Hash(AName);
        // The walk ends at a free slot or at the same name, so a new name needs at least one slot
        // still free. Keeping the table well below full also keeps these walks short.
        while (!FSlots[i].Name.empty()) {
            // Leaving here is what makes the first value win; the stored value is not updated and
            // no second slot is used.
            if (FSlots[i].Name == AName) return;
            // Steps to the neighbouring slot and wraps at the end: with 256 slots, 255 is followed
            // by 0.
            i = (i + 1) & (Slots - 1);
        }
        // The name settles in the first free slot after its hash position. Find depends on this:
        // between that position and the name there is no gap, and as the class has no removal,
        // none can appear later.
        FSlots[i] = {AName, AValue};
    }
    bool Find(std::string_view AName, T& AValue) const {
        // Must come before the hash, which reads AName[0] and AName[n - 1] and so needs at least
        // one character.
        if (AName.empty()) return false;
        // Follows the same path as Add, from the hash position onward with wrap-around. A free
        // slot proves the name absent, because Add would have used that slot. The loop has no
        // other end for an unknown name, so one slot must stay free in a filled table too.
        for (size_t i = Hash(AName); !FSlots[i].Name.empty(); i = (i + 1) & (Slots - 1)) {
            // Different names can share a slot or a whole hash, so the full text is compared; the
            // comparison is exact, including case.
            if (FSlots[i].Name == AName) {
                // AValue is written only on success. After a false result it still holds what the
                // caller put there, so a default can be set beforehand.
                AValue = FSlots[i].Value;
                return true;
            }
        }
        return false;
    }

private:
    // Needs a non-empty name. For "div" the characters read are 'd', 'i' and 'v'; for a single
    // letter all three reads hit the same character. Longer names can agree in length and in these
    // places: "rest" and "rust" differ only at index 1, which is not read, so they start at the
    // same slot and probing separates them.
    static size_t Hash(std::string_view AName) {
        const size_t n = AName.size();
        // Unsigned 32-bit multiplication wraps by definition, so overflow is part of the mixing.
        // The multiplier is odd, which means that two different lengths below 2^32 never give the
        // same product.
        uint32_t h = uint32_t(n) * 0x9E3779B1u;
        // The cast to unsigned char keeps bytes from 0x80 upward from being sign-extended where
        // plain char is signed, so the same name hashes alike on each platform.
        h ^= uint32_t(static_cast<unsigned char>(AName[0])) * 0x85EBCA77u;
        // Each position has its own multiplier, so exchanging two characters changes the hash in
        // general, and equal characters do not simply cancel out under the exclusive or. The index
        // n / 2 is below n for any non-empty name.
        h ^= uint32_t(static_cast<unsigned char>(AName[n / 2])) * 0xC2B2AE3Du;
        h ^= uint32_t(static_cast<unsigned char>(AName[n - 1])) * 0x27D4EB2Fu;
        // The mask at the end keeps only low bits, so the high bits are folded down first; without
        // the shifts they would have no say in the slot.
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        // A second fold brings down the high bits the multiplication has just produced, then the
        // mask yields an index from 0 to Slots - 1.
        return (h ^ (h >> 13)) & (Slots - 1);
    }
    // An empty Name means the slot is free; there is no separate flag. The view does not own its
    // characters, so a text that ends before the table would leave the slot pointing at nothing
    // valid.
    struct TSlot {
        std::string_view Name;
        // Free slots hold a value too, so T must be default-constructible, and Add needs it to be
        // copyable.
        T Value{};
    };
    // The braces start all slots with an empty name, which Add and Find need from the first call.
    // The array lies inside the object, so the table makes no allocation for its slots, never
    // grows, and takes Slots times the slot size wherever it is placed.
    std::array<TSlot, Slots> FSlots{};
};

// Hash of std::string keys that also finds by std::string_view without a copy.
struct TQvGDINameHash {
    using is_transparent = void;
    // A stored std::string converts to a view here, so keys and searched views go through the same
    // hash function. Equal text must hash equally in both forms, or a lookup would search the
    // wrong bucket.
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Looking up by view takes both parts: the transparent hash above and std::equal_to<>, which
// compares a string with a view directly. If either were replaced by its plain std::string form,
// find would demand a std::string, and a view does not convert to one implicitly. Unlike
// TQvGDINameTable, the map copies its keys, so the source texts need not outlive it.
template <typename T>
using TQvGDINameDictionary = std::unordered_map<std::string, T, TQvGDINameHash, std::equal_to<>>;

// Each name of a list written beside its enum, mapped to its index as that enum.
template <typename E, size_t N>
TQvGDINameDictionary<E> QvGDIIndexDictionary(const char* const (&ANames)[N]) {
    // N is deduced from the array, so the whole array is taken and no length can be passed
    // wrongly. E has to be named by the caller, as nothing in the arguments reveals it.
    TQvGDINameDictionary<E> d;
    // The index is the enum value, so the array must start at value 0 and have no gaps: entry 5 of
    // AttributeNames, "align", becomes eaAlign. From the tag names only 0 to 98 arise, which
    // leaves the end tags out. emplace does not replace an existing key, so a name listed twice
    // would keep its first index.
    for (size_t i = 0; i < N; ++i)
        d.emplace(ANames[i], static_cast<E>(i));
    // Returned by value, so the caller owns the map; a caller that wants one shared dictionary has
    // to store the result, since each call builds a new one.
    return d;
}

// Tag name -> TQVRHTagId (99 start tags, no end tags).
const TQvGDINameDictionary<TQVRHTagId>& G_QVRHHTMLTags();
// Attribute name -> TElementAttributeID (120).
const TQvGDINameDictionary<TElementAttributeID>& HTMLAttributes();
// CSS colour keyword -> 0x00RRGGBB (the 147 keywords of CSS Color Module Level 3).
const TQvGDINameDictionary<uint32_t>& G_QVRHHTMLColors();
// 0x00RRGGBB -> one keyword per distinct value (138).
const std::unordered_map<uint32_t, std::string>& G_QVRHHTMLColorsVal();
