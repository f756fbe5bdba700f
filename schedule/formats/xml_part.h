// SPDX-License-Identifier: GPL-3.0-or-later
// One XML part of a workbook read an element at a time: the elements at a path of names below
// the root are handed over one by one, each parsed on its own by rapidxml, so that a sheet's rows
// are never all in memory as nodes. A tokenizer that reads tags exactly as rapidxml does finds
// them; it also bounds the nesting that rapidxml's recursion meets and the nodes of one element,
// and rejects a DTD (no part may hold one) and a NUL byte.
//
// Names are matched in the part's main namespace, whatever prefix gives it, with XML's scoping:
// a declaration holds for its element and those inside it, an inner one shadowing an outer one,
// so that
//   <worksheet xmlns="M"><sheetData><row r="1">…   and   <x:worksheet xmlns:x="M"><x:sheetData>…
// both hand over each row to ForEach({"worksheet", "sheetData", "row"}, visit), and
//   <sheet xmlns:r="R" r:id="rId1"/>   gives Attribute(sheet, {"R"}, "id") == "rId1".
// A root that declares none of the main namespace's URIs has its own namespace taken for it. A
// root of another name, or a document that is not XML, throws EWorkbookError naming the part:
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
  // The elements of several paths in one reading of the part, each with its path's index.
  void ForEach(std::initializer_list<std::initializer_list<std::string_view>> paths,
               const std::function<void(std::size_t, const TXmlNode&)>& visit);

  bool Is(const TXmlNode& node, std::string_view local) const;
  const TXmlNode* Child(const TXmlNode& node, std::string_view local) const;
  // An attribute without a prefix.
  static std::optional<std::string_view> Attribute(const TXmlNode& node, std::string_view name);
  // An attribute whose prefix is bound to one of the namespaces where the node stands.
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
    bool declares = false;  // an attribute xmlns or xmlns:…
  };
  struct TDeclaration {
    std::string prefix;  // empty for the default namespace
    std::string uri;
    bool main = false;
    std::size_t depth = 0;  // of the element that declares it, the root's being 1
  };

  bool NextTag(std::size_t& at, TTag& tag) const;
  // The declarations of a start tag outside the elements handed over.
  void DeclareTag(const TTag& tag, std::size_t depth);
  void Declare(const TXmlNode& element, std::size_t depth);
  void Undeclare(std::size_t depth);
  bool IsMainUri(std::string_view uri) const;
  // The namespace a prefix stands for at this node, "" for none.
  std::string_view Resolve(const TXmlNode* node, std::string_view prefix) const;
  bool IsMain(const TXmlNode* node, std::string_view name, std::string_view local) const;
  void Parse(std::size_t begin, std::size_t end);

  std::string_view document_;
  std::string part_;
  std::vector<std::string> namespaces_;
  bool noneIsMain_ = false;
  std::vector<TDeclaration> scope_;  // the declarations of the open elements, outermost first
  // Whether an element inside the one handed over declares a namespace: only then are its
  // nodes' ancestors looked at.
  bool innerDeclarations_ = false;
  mutable std::string cachedPrefix_;
  mutable bool cachedMain_ = false;
  mutable bool cached_ = false;
  std::unique_ptr<rapidxml::xml_document<char>> parsed_;
  std::unique_ptr<rapidxml::xml_document<char>> startTag_;
  std::vector<char> startBuffer_;
  std::vector<char> buffer_;
  std::size_t bufferBegin_ = 0;  // where buffer_ starts in the document
};

}  // namespace vd::schedule
