#include "verify/CtdbResponseParser.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <memory>
#include <optional>
#include <string>

#include "libraries/OnDemandLibrary.h"
#include "verify/Base64.h"

namespace verify {
namespace {

// xmlFree is a variable of libxml2 holding its deallocator: its table entry is
// the variable's address.
#define LORVANE_XML_ENTRY_POINTS(X) \
    X(xmlInitParser) X(xmlReadMemory) X(xmlDocGetRootElement) X(xmlGetProp) X(xmlFree) X(xmlFreeDoc)

struct TXmlApi {
    LORVANE_XML_ENTRY_POINTS(LORVANE_DECLARE_ENTRY)
};

LORVANE_DEFINE_RESOLVER(ResolveXml, TXmlApi, LORVANE_XML_ENTRY_POINTS)

// libxml2 (and the Unicode library it brings) is loaded when the first answer
// is parsed, and initialised once, before any thread parses: a rip that asks
// no database never loads it.
const TXmlApi& Xml() {
    static TOnDemandLibrary<TXmlApi> library("libxml2.so.2", ResolveXml);
    static const TXmlApi* const api = [] {
        const TXmlApi* entries = library.Entries();
        if (entries) entries->xmlInitParser();
        return entries;
    }();
    if (!api) throw CtdbResponseError(library.NotLoadedMessage());
    return *api;
}

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { Xml().xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentDeleter>;

std::string ElementName(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

std::optional<std::string> Attribute(const xmlNode* node, const char* name) {
    xmlChar* value = Xml().xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(value));
    (*Xml().xmlFree)(value);
    return text;
}

[[noreturn]] void Fail(const std::string& why) {
    throw CtdbResponseError("The CUETools database's answer is damaged: " + why + ".");
}

std::string Required(const xmlNode* entry, const char* name) {
    std::optional<std::string> value = Attribute(entry, name);
    if (!value) Fail(std::string("an entry has no ") + name);
    return *value;
}

template <class Number>
Number ParseNumber(const std::string& text, const char* name, int base = 10) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        Fail(std::string("an entry's ") + name + " is not a number");
    }
    return number;
}

std::vector<uint32_t> ParseTrackCrcs(const std::string& text) {
    std::vector<uint32_t> crcs;
    std::size_t position = 0;
    while ((position = text.find_first_not_of(' ', position)) != std::string::npos) {
        const std::size_t end = std::min(text.find(' ', position), text.size());
        crcs.push_back(ParseNumber<uint32_t>(text.substr(position, end - position), "trackcrcs", 16));
        position = end;
    }
    return crcs;
}

std::vector<uint16_t> ParseSyndromes(const std::string& text) {
    const std::optional<std::vector<uint8_t>> bytes = Base64Decode(text);
    if (!bytes || bytes->size() % 2 != 0) Fail("an entry's syndrome is not base64 of 16-bit words");
    std::vector<uint16_t> words;
    for (std::size_t i = 0; i < bytes->size(); i += 2) {
        words.push_back(static_cast<uint16_t>((*bytes)[i] | (*bytes)[i + 1] << 8));
    }
    return words;
}

CtdbEntry ParseEntry(const xmlNode* node) {
    CtdbEntry entry;
    entry.id = ParseNumber<int64_t>(Required(node, "id"), "id");
    entry.crc32 = ParseNumber<uint32_t>(Required(node, "crc32"), "crc32", 16);
    entry.confidence = ParseNumber<int>(Required(node, "confidence"), "confidence");
    entry.parity = ParseNumber<int>(Required(node, "npar"), "npar");
    entry.stride = ParseNumber<int>(Required(node, "stride"), "stride");
    const std::optional<CtdbToc> toc = CtdbToc::FromString(Required(node, "toc"));
    if (!toc) Fail("an entry's toc is not a TOC");
    entry.toc = *toc;
    if (const auto crcs = Attribute(node, "trackcrcs")) entry.trackCrcs = ParseTrackCrcs(*crcs);
    if (const auto syndromes = Attribute(node, "syndrome")) entry.syndromes = ParseSyndromes(*syndromes);
    if (const auto url = Attribute(node, "hasparity")) entry.parityUrl = *url;
    if (entry.confidence < 0 || entry.parity < 0 || entry.parity > 64) Fail("an entry's counts are out of range");
    return entry;
}

void CheckDepth(const xmlNode* node, int depth) {
    if (depth > kMaxCtdbResponseDepth) Fail("it is nested too deeply");
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) CheckDepth(child, depth + 1);
    }
}

}  // namespace

std::vector<CtdbEntry> ParseCtdbResponse(std::string_view xml) {
    if (xml.size() > kMaxCtdbResponseBytes) Fail("it is too large");
    const TXmlApi& parser = Xml();
    // No network, no entities from outside, no DTD: only the document itself.
    Document document(parser.xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "ctdb.xml", nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document) Fail("it is not XML");
    const xmlNode* root = parser.xmlDocGetRootElement(document.get());
    if (!root || ElementName(root) != "ctdb") Fail("its root is not <ctdb>");
    CheckDepth(root, 1);
    std::vector<CtdbEntry> entries;
    for (const xmlNode* child = root->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && ElementName(child) == "entry") entries.push_back(ParseEntry(child));
    }
    return entries;
}

}  // namespace verify
