// SPDX-License-Identifier: GPL-3.0-or-later
// A YAML document parsed by libyaml, read through small node handles that
// know the line they came from, so that the loader's messages can point at
// the entry at fault. Read-only; a handle lives as long as its document.
#pragma once

#include <yaml.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace artwork {

class YamlNode {
 public:
  YamlNode() = default;
  explicit operator bool() const { return node_ != nullptr; }
  bool is_map() const { return node_ && node_->type == YAML_MAPPING_NODE; }
  bool is_sequence() const { return node_ && node_->type == YAML_SEQUENCE_NODE; }
  bool is_scalar() const { return node_ && node_->type == YAML_SCALAR_NODE; }
  int line() const { return node_ ? int(node_->start_mark.line) + 1 : 0; }

  std::string scalar() const;
  std::string_view scalar_view() const;  // the same, without a copy; lives as long as the document
  std::vector<YamlNode> items() const;                       // a sequence's items
  std::vector<std::pair<YamlNode, YamlNode>> pairs() const;  // a map's keys and values
  YamlNode operator[](std::string_view key) const;           // empty when absent

 private:
  friend class YamlDocument;
  YamlNode(yaml_document_t* doc, yaml_node_t* node) : doc_(doc), node_(node) {}
  yaml_document_t* doc_ = nullptr;
  yaml_node_t* node_ = nullptr;
};

class YamlDocument {
 public:
  // Parses text; on a syntax error throws std::runtime_error("LINE: problem").
  explicit YamlDocument(std::string_view text);
  ~YamlDocument();
  YamlDocument(const YamlDocument&) = delete;
  YamlDocument& operator=(const YamlDocument&) = delete;

  YamlNode root();

 private:
  yaml_document_t doc_{};
};

}  // namespace artwork
