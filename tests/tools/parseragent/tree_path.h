#pragma once
// Reads a value out of a parse tree by a short path: element names separated by "/", "name#n" for the n-th child
// of that name (1-based), and "@attr" at the end for an attribute; otherwise the text of the element reached.

#include <sstream>
#include <string>

#include "pf/xml/xml.h"

inline std::string treeValue(const pf::xml::XmlDocument& doc, const std::string& path) {
  pf::xml::XmlNode node = doc.documentElement();
  std::string attribute;
  std::string rest = path;
  if (const auto at = rest.find('@'); at != std::string::npos) {
    attribute = rest.substr(at + 1);
    rest = rest.substr(0, at);
  }
  std::stringstream parts(rest);
  std::string part;
  while (std::getline(parts, part, '/')) {
    if (part.empty()) continue;
    int index = 1;
    if (const auto hash = part.find('#'); hash != std::string::npos) {
      index = std::stoi(part.substr(hash + 1));
      part = part.substr(0, hash);
    }
    pf::xml::XmlNode next = node.firstChild(part);
    for (int i = 1; i < index && next; ++i) {
      do next = next.nextSibling();
      while (next && next.name() != part);
    }
    if (!next) return "<missing " + part + ">";
    node = next;
  }
  return attribute.empty() ? node.text() : node.attribute(attribute);
}
