// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/formats/xml_part.h"

#include <algorithm>
#include <cstring>

#include "core/contract.h"
#include "schedule/formats/errors.h"

namespace vd::schedule {
namespace {

// The character classes of rapidxml's own tables, so that both read the same tags.
bool IsBlank(char ch) {
  // Blanks end names and are skipped between attributes.
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

bool IsNameChar(char ch) {
  // A name stops at a blank, '/', '>', '?' or the end of the document, which peek reports as '\0'.
  return ch != '\0' && !IsBlank(ch) && ch != '/' && ch != '>' && ch != '?';
}

bool IsAttributeNameChar(char ch) {
  // Attribute names also stop at '=', so "a=1" splits into a name and its value.
  return IsNameChar(ch) && ch != '!' && ch != '<' && ch != '=';
}

// A closing tag that names a different element makes rapidxml throw, and Damaged then reports it.
constexpr int ParseFlags = rapidxml::parse_validate_closing_tags;

bool IsQualified(std::string_view name, std::string_view prefix, std::string_view local) {
  // For example, "xmlns:x" matches with prefix "xmlns" and local "x". An empty prefix compares the
  // whole name.
  if (prefix.empty()) return name == local;
  return name.size() == prefix.size() + 1 + local.size() && name.starts_with(prefix) &&
         name[prefix.size()] == ':' && name.ends_with(local);
}

std::string_view NameOf(const rapidxml::xml_base<char>& node) {
  return {node.name(), node.name_size()};
}

std::string_view ValueOf(const rapidxml::xml_base<char>& node) {
  return {node.value(), node.value_size()};
}

}  // namespace

TXmlPart::TXmlPart(std::string_view document, std::string part,
                   std::initializer_list<std::string_view> namespaces)
    : document_(document),
      part_(std::move(part)),
      namespaces_(namespaces.begin(), namespaces.end()),
      parsed_(std::make_unique<rapidxml::xml_document<char>>()),
      startTag_(std::make_unique<rapidxml::xml_document<char>>()) {
  // rapidxml reads NUL-terminated buffers and peek uses '\0' as the end, so an embedded NUL would
  // end the document early.
  if (std::memchr(document.data(), '\0', document.size()) != nullptr) Damaged();
  std::size_t at = 0;
  TTag root;
  // Declarations, comments and CDATA before the root are skipped.
  do {
    if (!NextTag(at, root)) Damaged();
  } while (root.kind == TTagKind::Other);
  if (root.kind == TTagKind::Close) Damaged();

  // The root's declarations sit at depth 1, which makes its own prefix resolve.
  DeclareTag(root, 1);
  bool declaresMain = false;
  for (const TDeclaration& declaration : scope_) declaresMain = declaresMain || declaration.main;
  // If the root declares none of the given URIs, its own namespace becomes main. For example,
  // <x:workbook xmlns:x="u"> adds "u". With no namespace at all, noneIsMain_ makes names without a
  // declaration count as main.
  if (!declaresMain) {
    const std::size_t colon = root.name.find(':');
    const std::string_view prefix =
        colon == std::string_view::npos ? std::string_view() : root.name.substr(0, colon);
    namespaces_.emplace_back(Resolve(nullptr, prefix));
    noneIsMain_ = namespaces_.back().empty();
  }
  // ForEach builds the scope again from the start.
  scope_.clear();
  cached_ = false;
}

TXmlPart::~TXmlPart() = default;

void TXmlPart::Damaged(std::string_view what) const {
  throw EWorkbookError("工作簿已损坏: " + part_ + " " + std::string(what));
}

// Scans from `at` to the next '<' and returns false when there is none. Processing instructions,
// comments and CDATA only have their end found, and their kind is not set here.
bool TXmlPart::NextTag(std::size_t& at, TTag& tag) const {
  const std::string_view doc = document_;
  const std::size_t lt = doc.find('<', at);
  if (lt == std::string_view::npos) {
    at = doc.size();
    return false;
  }
  tag = TTag{};
  tag.begin = lt;
  std::size_t p = lt + 1;
  // peek gives '\0' past the end, so the scanning loops stop there.
  auto peek = [&](std::size_t i) { return i < doc.size() ? doc[i] : '\0'; };
  auto skipBlanks = [&] {
    while (IsBlank(peek(p))) ++p;
  };
  auto skipPast = [&](std::string_view end) {
    const std::size_t found = doc.find(end, p);
    if (found == std::string_view::npos) Damaged();
    p = found + end.size();
  };

  if (peek(p) == '/') {
    ++p;
    const std::size_t name = p;
    while (IsNameChar(peek(p))) ++p;
    tag.name = doc.substr(name, p - name);
    skipBlanks();
    if (peek(p) != '>') Damaged();
    tag.kind = TTagKind::Close;
    ++p;
  } else if (peek(p) == '?') {
    ++p;
    skipPast("?>");
  } else if (peek(p) == '!') {
    if (doc.substr(p, 3) == "!--") {
      p += 3;
      skipPast("-->");
    } else if (doc.substr(p, 8) == "![CDATA[") {
      p += 8;
      skipPast("]]>");
    } else {
      Damaged();
    }
  } else {
    const std::size_t name = p;
    while (IsNameChar(peek(p))) ++p;
    if (p == name) Damaged();
    tag.name = doc.substr(name, p - name);
    skipBlanks();
    while (IsAttributeNameChar(peek(p))) {
      const std::size_t attribute = p;
      while (IsAttributeNameChar(peek(p))) ++p;
      const std::string_view name = doc.substr(attribute, p - attribute);
      // Only "xmlns" and names that begin with "xmlns:" count, so "xmlnsx" does not.
      if (name.starts_with("xmlns") && (name.size() == 5 || name[5] == ':')) tag.declares = true;
      skipBlanks();
      if (peek(p) != '=') Damaged();
      ++p;
      skipBlanks();
      const char quote = peek(p);
      if (quote != '"' && quote != '\'') Damaged();
      // The value runs to the next matching quote. Only its extent is needed here, because
      // rapidxml reads its content.
      const std::size_t closing = doc.find(quote, p + 1);
      if (closing == std::string_view::npos) Damaged();
      p = closing + 1;
      skipBlanks();
      // Attributes are counted as nodes against MaxNodes in ForEach.
      ++tag.attributes;
    }
    if (peek(p) == '>') {
      tag.kind = TTagKind::Open;
      ++p;
    } else if (peek(p) == '/' && peek(p + 1) == '>') {
      tag.kind = TTagKind::Empty;
      p += 2;
    } else {
      Damaged();
    }
  }
  // end is one past the tag's '>'.
  tag.end = p;
  at = p;
  return true;
}

void TXmlPart::DeclareTag(const TTag& tag, std::size_t depth) {
  // The start tag alone, closed, is parsed for its attributes' values as rapidxml reads them.
  const std::size_t close = tag.kind == TTagKind::Open ? 1 : 2;
  startBuffer_.assign(document_.data() + tag.begin, document_.data() + tag.end - close);
  for (char ch : std::string_view("/>")) startBuffer_.push_back(ch);
  startBuffer_.push_back('\0');
  startTag_->clear();
  try {
    startTag_->parse<ParseFlags>(startBuffer_.data());
  } catch (const rapidxml::parse_error&) {
    Damaged();
  }
  const TXmlNode* element = startTag_->first_node();
  if (element == nullptr) Damaged();
  Declare(*element, depth);
  startTag_->clear();
}

void TXmlPart::Declare(const TXmlNode& element, std::size_t depth) {
  for (const auto* a = element.first_attribute(); a != nullptr; a = a->next_attribute()) {
    const std::string_view name = NameOf(*a);
    if (name != "xmlns" && !name.starts_with("xmlns:")) continue;
    TDeclaration declaration;
    // "xmlns" declares the default namespace, with prefix "", and "xmlns:p" declares p.
    declaration.prefix = name.size() == 5 ? "" : name.substr(6);
    declaration.uri = ValueOf(*a);
    declaration.main = IsMainUri(declaration.uri);
    declaration.depth = depth;
    scope_.push_back(std::move(declaration));
    // A new declaration can change how a prefix resolves, so IsMain's cache is cleared.
    cached_ = false;
  }
}

void TXmlPart::Undeclare(std::size_t depth) {
  // This drops declarations made by elements deeper than `depth`, which have now been left.
  while (!scope_.empty() && scope_.back().depth > depth) {
    scope_.pop_back();
    cached_ = false;
  }
}

bool TXmlPart::IsMainUri(std::string_view uri) const {
  for (const std::string& one : namespaces_) {
    if (one == uri) return true;
  }
  return false;
}

std::string_view TXmlPart::Resolve(const TXmlNode* node, std::string_view prefix) const {
  // Declarations inside the parsed element are only in rapidxml's tree, so the node's ancestors
  // there are searched first.
  if (innerDeclarations_) {
    for (; node != nullptr && node->type() == rapidxml::node_element; node = node->parent()) {
      for (const auto* a = node->first_attribute(); a != nullptr; a = a->next_attribute()) {
        const std::string_view name = NameOf(*a);
        if (prefix.empty() ? name == "xmlns" : IsQualified(name, "xmlns", prefix)) {
          return ValueOf(*a);
        }
      }
    }
  }
  // The innermost declaration wins. An undeclared prefix gives an empty URI.
  for (auto declaration = scope_.rbegin(); declaration != scope_.rend(); ++declaration) {
    if (declaration->prefix == prefix) return declaration->uri;
  }
  return {};
}

bool TXmlPart::IsMain(const TXmlNode* node, std::string_view name, std::string_view local) const {
  const std::size_t colon = name.find(':');
  const std::string_view prefix =
      colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
  // The local name is checked first, so most mismatches never need to resolve a prefix.
  if (name.substr(colon == std::string_view::npos ? 0 : colon + 1) != local) return false;
  if (innerDeclarations_ && node != nullptr) return IsMainUri(Resolve(node, prefix));
  // The cached answer holds for one prefix until Declare or Undeclare changes the scope.
  if (!cached_ || cachedPrefix_ != prefix) {
    const std::string_view uri = Resolve(nullptr, prefix);
    cachedMain_ = uri.empty() ? noneIsMain_ : IsMainUri(uri);
    cachedPrefix_ = prefix;
    cached_ = true;
  }
  return cachedMain_;
}

bool TXmlPart::Is(const TXmlNode& node, std::string_view local) const {
  return node.type() == rapidxml::node_element && IsMain(&node, NameOf(node), local);
}

const TXmlNode* TXmlPart::Child(const TXmlNode& node, std::string_view local) const {
  for (const TXmlNode* child = node.first_node(); child; child = child->next_sibling()) {
    if (Is(*child, local)) return child;
  }
  return nullptr;
}

// This matches the qualified name exactly, so "r:id" is not found as "id".
std::optional<std::string_view> TXmlPart::Attribute(const TXmlNode& node, std::string_view name) {
  for (const auto* a = node.first_attribute(); a != nullptr; a = a->next_attribute()) {
    if (NameOf(*a) == name) return ValueOf(*a);
  }
  return std::nullopt;
}

std::optional<std::string_view> TXmlPart::Attribute(
    const TXmlNode& node, std::initializer_list<std::string_view> namespaces,
    std::string_view local) const {
  for (const auto* a = node.first_attribute(); a != nullptr; a = a->next_attribute()) {
    const std::string_view name = NameOf(*a);
    const std::size_t colon = name.find(':');
    // Unprefixed attributes never match here, and xmlns declarations are skipped.
    if (colon == std::string_view::npos || name.substr(colon + 1) != local) continue;
    const std::string_view prefix = name.substr(0, colon);
    if (prefix == "xmlns") continue;
    const std::string_view uri = Resolve(&node, prefix);
    for (std::string_view one : namespaces) {
      if (!uri.empty() && uri == one) return ValueOf(*a);
    }
  }
  return std::nullopt;
}

std::string TXmlPart::Text(const TXmlNode& node) const {
  std::string text;
  if (node.first_node() == nullptr) {
    // rapidxml makes no node of whitespace alone: it is read from the document itself.
    std::size_t at = bufferBegin_ + static_cast<std::size_t>(node.name() - buffer_.data()) - 1;
    TTag tag;
    if (NextTag(at, tag) && tag.kind == TTagKind::Open) {
      text = document_.substr(tag.end, document_.find('<', tag.end) - tag.end);
    }
    return text;
  }
  // Only direct text and CDATA children are joined, so text inside child elements is left out.
  for (const TXmlNode* child = node.first_node(); child; child = child->next_sibling()) {
    if (child->type() == rapidxml::node_data || child->type() == rapidxml::node_cdata) {
      text += ValueOf(*child);
    }
  }
  return text;
}

void TXmlPart::Parse(std::size_t begin, std::size_t end) {
  parsed_->clear();
  // The copy is NUL-terminated for rapidxml. Nodes point into buffer_ until the next Parse, and
  // bufferBegin_ lets Text map them back to the document.
  buffer_.assign(document_.data() + begin, document_.data() + end);
  buffer_.push_back('\0');
  bufferBegin_ = begin;
  try {
    parsed_->parse<ParseFlags>(buffer_.data());
  } catch (const rapidxml::parse_error&) {
    Damaged();
  }
}

void TXmlPart::ForEach(std::initializer_list<std::string_view> path,
                       const std::function<void(const TXmlNode&)>& visit) {
  ForEach({path}, [&](std::size_t, const TXmlNode& node) { visit(node); });
}

// Tags are streamed, and only elements matching a whole path are parsed, one at a time. For the
// path {"worksheet","sheetData","row"}, worksheet at depth 0 and sheetData at depth 1 advance the
// count, and each row at depth 2 is parsed and visited.
void TXmlPart::ForEach(std::initializer_list<std::initializer_list<std::string_view>> paths,
                       const std::function<void(std::size_t, const TXmlNode&)>& visit) {
  constexpr std::size_t MaxPaths = 4;
  VD_EXPECTS(paths.size() >= 1 && paths.size() <= MaxPaths);
  std::size_t matched[MaxPaths] = {};  // how many names of each path the open elements match
  std::size_t at = 0;
  std::size_t depth = 0;
  bool rootSeen = false;
  scope_.clear();
  cached_ = false;
  innerDeclarations_ = false;
  TTag tag;
  while (NextTag(at, tag)) {
    if (tag.kind == TTagKind::Other) continue;
    if (tag.kind == TTagKind::Close) {
      if (depth == 0) Damaged();
      --depth;
      // Leaving an element cuts each path back to the open depth, so a row after sheetData has
      // closed no longer matches.
      for (std::size_t& one : matched) one = std::min(one, depth);
      if (!scope_.empty()) Undeclare(depth);
      continue;
    }
    // Declarations are taken in before matching so that the tag's own prefix resolves.
    if (tag.declares) DeclareTag(tag, depth + 1);
    if (depth == 0) {
      if (rootSeen) Damaged();
      rootSeen = true;
      bool expected = false;
      for (const auto& path : paths) {
        // The root must be the first name of some path, or the part is not the expected document.
        expected = expected || IsMain(nullptr, tag.name, *path.begin());
      }
      if (!expected) Damaged("不是预期的文档");
    }
    std::size_t index = 0;
    bool visited = false;
    for (const auto& path : paths) {
      std::size_t& count = matched[index++];
      // An element is visited once, for the first path it completes.
      if (visited || depth != count || count >= path.size() ||
          !IsMain(nullptr, tag.name, path.begin()[count])) {
        continue;
      }
      if (count + 1 < path.size()) {
        // An empty element contains nothing, so it cannot advance a path.
        if (tag.kind == TTagKind::Open) ++count;
        continue;
      }
      std::size_t end = tag.end;
      std::size_t nodes = 1 + tag.attributes;
      if (tag.kind == TTagKind::Open) {
        std::size_t inner = 1;
        TTag next;
        // The subtree is scanned to its matching close, and its depth and node count are checked
        // before rapidxml parses it.
        while (inner > 0) {
          if (!NextTag(at, next)) Damaged();
          if (next.kind == TTagKind::Open) ++inner;
          if (next.kind == TTagKind::Close) --inner;
          innerDeclarations_ = innerDeclarations_ || next.declares;
          nodes += next.kind == TTagKind::Other ? 1 : next.attributes + 1;
          if (depth + inner > MaxDepth) Damaged("嵌套过深");
          if (nodes > MaxNodes) Damaged("中的一个元素过大");
        }
        end = at;
      }
      Parse(tag.begin, end);
      visit(index - 1, *parsed_->first_node());
      parsed_->clear();
      innerDeclarations_ = false;
      visited = true;
    }
    // A visited subtree has already been read past, so depth stays the same and only its
    // declarations are dropped.
    if (visited || tag.kind == TTagKind::Empty) {
      Undeclare(depth);
    } else if (++depth > MaxDepth) {
      Damaged("嵌套过深");
    }
  }
  // A document with no root or with unclosed elements is damaged.
  if (!rootSeen || depth != 0) Damaged();
}

}  // namespace vd::schedule
