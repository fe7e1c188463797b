// SPDX-License-Identifier: GPL-3.0-or-later
#include "artwork/yaml_doc.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace artwork {

// Built from libyaml's length and not up to a zero byte, so a zero byte inside the text is kept. A
// node that is no scalar gives the same empty string as an empty scalar.
std::string YamlNode::scalar() const {
  if (!is_scalar()) return {};
  return std::string(reinterpret_cast<const char*>(node_->data.scalar.value), node_->data.scalar.length);
}

std::vector<YamlNode> YamlNode::items() const {
  std::vector<YamlNode> out;
  if (!is_sequence()) return out;
  // `top` is one past the last item used, so the difference is the count. The items are node
  // numbers, which the document turns into nodes.
  out.reserve(node_->data.sequence.items.top - node_->data.sequence.items.start);
  for (yaml_node_item_t* i = node_->data.sequence.items.start; i < node_->data.sequence.items.top; ++i)
    out.push_back({doc_, yaml_document_get_node(doc_, *i)});
  return out;
}

std::vector<std::pair<YamlNode, YamlNode>> YamlNode::pairs() const {
  std::vector<std::pair<YamlNode, YamlNode>> out;
  if (!is_map()) return out;
  out.reserve(node_->data.mapping.pairs.top - node_->data.mapping.pairs.start);
  for (yaml_node_pair_t* p = node_->data.mapping.pairs.start; p < node_->data.mapping.pairs.top; ++p)
    out.emplace_back(YamlNode{doc_, yaml_document_get_node(doc_, p->key)},
                     YamlNode{doc_, yaml_document_get_node(doc_, p->value)});
  return out;
}

std::string_view YamlNode::scalar_view() const {
  if (!is_scalar()) return {};
  return {reinterpret_cast<const char*>(node_->data.scalar.value), node_->data.scalar.length};
}

// Looked up many times for every entry of the scene data: straight over
// libyaml's own pairs, without copying a key or a list.
YamlNode YamlNode::operator[](std::string_view key) const {
  if (!is_map()) return {};
  // With a key given twice the first one wins, as the search stops there; pairs() gives both.
  for (yaml_node_pair_t* p = node_->data.mapping.pairs.start; p < node_->data.mapping.pairs.top; ++p) {
    yaml_node_t* k = yaml_document_get_node(doc_, p->key);
    if (k && k->type == YAML_SCALAR_NODE && k->data.scalar.length == key.size() &&
        std::string_view(reinterpret_cast<const char*>(k->data.scalar.value), key.size()) == key)
      return {doc_, yaml_document_get_node(doc_, p->value)};
  }
  return {};
}

YamlDocument::YamlDocument(std::string_view text) {
  yaml_parser_t parser;
  if (!yaml_parser_initialize(&parser)) throw std::runtime_error("1: out of memory");
  // libyaml keeps the pointer and copies nothing, so `text` has to last until the load is done.
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  bool ok = yaml_parser_load(&parser, &doc_);
  std::string problem;
  if (!ok) {
    // libyaml's reader (bad UTF-8, a control character) says only the byte
    // offset; its scanner and parser say the line.
    std::size_t line = parser.problem_mark.line + 1;
    std::string what = parser.problem ? parser.problem : "unreadable YAML";
    if (parser.error == YAML_READER_ERROR) {
      const std::size_t at = std::min(parser.problem_offset, text.size());
      line = 1 + std::size_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n'));
      if (parser.problem_value != -1) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "%02x", unsigned(parser.problem_value) & 0xff);
        what += std::string(" (byte 0x") + byte + ")";
      }
    }
    problem = std::to_string(line) + ": " + what;
  }
  // The message is built above because this clears the parser's fields; it comes before the throw
  // so that the parser is freed on both paths.
  yaml_parser_delete(&parser);
  if (!ok) throw std::runtime_error(problem);
}

YamlDocument::~YamlDocument() { yaml_document_delete(&doc_); }

// A text with no document in it has no root node, so the handle is empty and is_map() on it is
// false.
YamlNode YamlDocument::root() { return {&doc_, yaml_document_get_root_node(&doc_)}; }

}  // namespace artwork
