// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/formats/xml_part.h"

#include <cstring>

#include "schedule/formats/errors.h"

namespace vd::schedule {
namespace {

// The character classes of rapidxml's own tables, so that both read the same tags.
bool IsBlank(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

bool IsNameChar(char ch) {
  return ch != '\0' && !IsBlank(ch) && ch != '/' && ch != '>' && ch != '?';
}

bool IsAttributeNameChar(char ch) {
  return IsNameChar(ch) && ch != '!' && ch != '<' && ch != '=';
}

constexpr int ParseFlags = rapidxml::parse_validate_closing_tags;

bool IsQualified(std::string_view name, std::string_view prefix, std::string_view local) {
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
      parsed_(std::make_unique<rapidxml::xml_document<char>>()) {
  if (std::memchr(document.data(), '\0', document.size()) != nullptr) Damaged();
  std::size_t at = 0;
  TTag root;
  do {
    if (!NextTag(at, root)) Damaged();
  } while (root.kind == TTagKind::Other);
  if (root.kind == TTagKind::Close) Damaged();

  // The start tag alone, closed, tells the namespaces.
  const std::size_t close = root.kind == TTagKind::Open ? 1 : 2;
  buffer_.assign(document.data() + root.begin, document.data() + root.end - close);
  for (char ch : std::string_view("/>")) buffer_.push_back(ch);
  buffer_.push_back('\0');
  try {
    parsed_->parse<ParseFlags>(buffer_.data());
  } catch (const rapidxml::parse_error&) {
    Damaged();
  }
  const TXmlNode* element = parsed_->first_node();
  if (element == nullptr) Damaged();
  for (const auto* a = element->first_attribute(); a != nullptr; a = a->next_attribute()) {
    const std::string_view name = NameOf(*a);
    if (name == "xmlns") declarations_.emplace_back("", ValueOf(*a));
    if (name.starts_with("xmlns:")) declarations_.emplace_back(name.substr(6), ValueOf(*a));
  }
  const std::string_view rootName = NameOf(*element);
  const std::size_t colon = rootName.find(':');
  mainPrefix_ = colon == std::string_view::npos ? "" : rootName.substr(0, colon);
  bool found = false;
  for (std::string_view uri : namespaces) {
    for (const auto& [prefix, declared] : declarations_) {
      if (!found && declared == uri) {
        mainPrefix_ = prefix;
        found = true;
      }
    }
  }
  parsed_->clear();
}

TXmlPart::~TXmlPart() = default;

void TXmlPart::Damaged(std::string_view what) const {
  throw EWorkbookError("工作簿已损坏: " + part_ + " " + std::string(what));
}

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
      while (IsAttributeNameChar(peek(p))) ++p;
      skipBlanks();
      if (peek(p) != '=') Damaged();
      ++p;
      skipBlanks();
      const char quote = peek(p);
      if (quote != '"' && quote != '\'') Damaged();
      const std::size_t closing = doc.find(quote, p + 1);
      if (closing == std::string_view::npos) Damaged();
      p = closing + 1;
      skipBlanks();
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
  tag.end = p;
  at = p;
  return true;
}

bool TXmlPart::IsMain(std::string_view name, std::string_view local) const {
  return IsQualified(name, mainPrefix_, local);
}

bool TXmlPart::Is(const TXmlNode& node, std::string_view local) const {
  return node.type() == rapidxml::node_element && IsMain(NameOf(node), local);
}

const TXmlNode* TXmlPart::Child(const TXmlNode& node, std::string_view local) const {
  for (const TXmlNode* child = node.first_node(); child; child = child->next_sibling()) {
    if (Is(*child, local)) return child;
  }
  return nullptr;
}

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
    for (const auto& [prefix, declared] : declarations_) {
      if (prefix.empty() || !IsQualified(NameOf(*a), prefix, local)) continue;
      for (std::string_view uri : namespaces) {
        if (declared == uri) return ValueOf(*a);
      }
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
  for (const TXmlNode* child = node.first_node(); child; child = child->next_sibling()) {
    if (child->type() == rapidxml::node_data || child->type() == rapidxml::node_cdata) {
      text += ValueOf(*child);
    }
  }
  return text;
}

void TXmlPart::Parse(std::size_t begin, std::size_t end) {
  parsed_->clear();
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
  const std::string_view* names = path.begin();
  const std::size_t target = path.size() - 1;
  std::size_t at = 0;
  std::size_t depth = 0;
  std::size_t matched = 0;  // how many names of the path the open elements match
  bool rootSeen = false;
  TTag tag;
  while (NextTag(at, tag)) {
    if (tag.kind == TTagKind::Other) continue;
    if (tag.kind == TTagKind::Close) {
      if (depth == 0) Damaged();
      --depth;
      if (matched > depth) matched = depth;
      continue;
    }
    if (depth == 0) {
      if (rootSeen) Damaged();
      rootSeen = true;
      if (!IsMain(tag.name, names[0])) Damaged("不是预期的文档");
    }
    if (depth == matched && matched <= target && IsMain(tag.name, names[matched])) {
      if (matched == target) {
        std::size_t end = tag.end;
        std::size_t nodes = 1 + tag.attributes;
        if (tag.kind == TTagKind::Open) {
          std::size_t inner = 1;
          TTag next;
          while (inner > 0) {
            if (!NextTag(at, next)) Damaged();
            if (next.kind == TTagKind::Open) ++inner;
            if (next.kind == TTagKind::Close) --inner;
            nodes += next.kind == TTagKind::Other ? 1 : next.attributes + 1;
            if (depth + inner > MaxDepth) Damaged("嵌套过深");
            if (nodes > MaxNodes) Damaged("中的一个元素过大");
          }
          end = at;
        }
        Parse(tag.begin, end);
        visit(*parsed_->first_node());
        parsed_->clear();
        continue;
      }
      if (tag.kind == TTagKind::Open) ++matched;
    }
    if (tag.kind == TTagKind::Open && ++depth > MaxDepth) Damaged("嵌套过深");
  }
  if (!rootSeen || depth != 0) Damaged();
}

}  // namespace vd::schedule
