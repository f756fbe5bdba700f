// SPDX-License-Identifier: GPL-3.0-or-later
// One XML part of a workbook read an element at a time: the elements at a path of names below
// the root are handed over one by one, each parsed on its own by rapidxml, so that a sheet's rows
// are never all in memory as nodes. A tokenizer that reads tags exactly as rapidxml does finds
// them; it also bounds the nesting that rapidxml's recursion meets and the nodes of one element,
// and rejects a DTD (no part may hold one) and a NUL byte.
//
// Names are matched in the part's main namespace, whatever prefix the root gives it, so that
//   <worksheet xmlns="M"><sheetData><row r="1">…   and   <x:worksheet xmlns:x="M"><x:sheetData>…
// both hand over each row to ForEach({"worksheet", "sheetData", "row"}, visit). A root of another
// name, or a document that is not XML, throws EWorkbookError naming the part:
//   "工作簿已损坏: xl/workbook.xml 不是有效的 XML".
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <rapidxml.hpp>

namespace vd::schedule {

using TXmlNode = rapidxml::xml_node<char>;

class TXmlPart {
 public:
  static constexpr int MaxDepth = 100;
  static constexpr std::size_t MaxNodes = std::size_t{1} << 20;  // elements and attributes

  // `part` names the part in messages; `namespaces` are the URIs its main namespace may have.
  TXmlPart(std::string_view document, std::string part,
           std::initializer_list<std::string_view> namespaces);
  ~TXmlPart();
  TXmlPart(const TXmlPart&) = delete;
  TXmlPart& operator=(const TXmlPart&) = delete;

  // The path starts with the root's name. The node lives until `visit` returns.
  void ForEach(std::initializer_list<std::string_view> path,
               const std::function<void(const TXmlNode&)>& visit);

  bool Is(const TXmlNode& node, std::string_view local) const;
  const TXmlNode* Child(const TXmlNode& node, std::string_view local) const;
  // An attribute without a prefix.
  static std::optional<std::string_view> Attribute(const TXmlNode& node, std::string_view name);
  // An attribute whose prefix the root binds to one of the namespaces.
  std::optional<std::string_view> Attribute(const TXmlNode& node,
                                            std::initializer_list<std::string_view> namespaces,
                                            std::string_view local) const;
  // The element's character data and CDATA as they stand, whitespace alone included.
  std::string Text(const TXmlNode& node) const;

  [[noreturn]] void Damaged(std::string_view what = "不是有效的 XML") const;

 private:
  enum class TTagKind { Open, Close, Empty, Other };
  struct TTag {
    TTagKind kind = TTagKind::Other;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string_view name;
    std::size_t attributes = 0;
  };

  bool NextTag(std::size_t& at, TTag& tag) const;
  bool IsMain(std::string_view name, std::string_view local) const;
  void Parse(std::size_t begin, std::size_t end);

  std::string_view document_;
  std::string part_;
  std::vector<std::pair<std::string, std::string>> declarations_;  // prefix, namespace
  std::string mainPrefix_;
  std::unique_ptr<rapidxml::xml_document<char>> parsed_;
  std::vector<char> buffer_;
  std::size_t bufferBegin_ = 0;  // where buffer_ starts in the document
};

}  // namespace vd::schedule
