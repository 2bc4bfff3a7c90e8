#include "pf/xml/xml.h"

namespace pf::xml {

namespace {

bool plain(char c) {
  return static_cast<unsigned char>(c) >= 0x20 && c != '<' && c != '>' && c != '&' && c != '"' && c != '\'';
}

}  // namespace

void XmlWriter::appendEscaped(std::string& out, std::string_view text, bool inAttribute) {
  std::size_t i = 0;
  while (i < text.size()) {
    // Runs of characters that stand as they are go over at once.
    std::size_t run = i;
    while (run < text.size() && plain(text[run])) ++run;
    out.append(text.data() + i, run - i);
    if (run == text.size()) break;
    const char c = text[run];
    i = run + 1;
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      // A reader normalises a raw CR (and, inside attributes, LF and TAB) away; references keep them.
      case '\r': out += "&#13;"; break;
      case '\n': out += inAttribute ? "&#10;" : "\n"; break;
      case '\t': out += inAttribute ? "&#9;" : "\t"; break;
      default: {
        // Other control characters may not stand raw in an XML document: a reference keeps them readable (our
        // reader takes it back; a strict one refuses the document instead of misreading it).
        static const char hex[] = "0123456789ABCDEF";
        out += "&#x";
        out += hex[(c >> 4) & 0xF];
        out += hex[c & 0xF];
        out += ';';
      }
    }
  }
}

std::string XmlWriter::escape(std::string_view text, bool inAttribute) {
  std::string out;
  out.reserve(text.size());
  appendEscaped(out, text, inAttribute);
  return out;
}

void XmlWriter::closeStartTag() {
  if (startTagOpen_) out_ += '>';
  startTagOpen_ = false;
}

XmlWriter& XmlWriter::startElement(std::string_view name) {
  closeStartTag();
  out_ += '<';
  open_.emplace_back(out_.size(), name.size());
  out_ += name;
  startTagOpen_ = true;
  return *this;
}

XmlWriter& XmlWriter::attribute(std::string_view name, std::string_view value) {
  if (!startTagOpen_)
    throw rtl::EInvalidOperation("XML attribute \"" + std::string(name) + "\" outside a start tag");
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  appendEscaped(out_, value, true);
  out_ += '"';
  return *this;
}

XmlWriter& XmlWriter::text(std::string_view text) {
  closeStartTag();
  appendEscaped(out_, text, false);
  return *this;
}

XmlWriter& XmlWriter::raw(std::string_view text) {
  closeStartTag();
  out_ += text;
  return *this;
}

XmlWriter& XmlWriter::endElement() {
  if (open_.empty()) throw rtl::EInvalidOperation("No XML element is open");
  if (startTagOpen_) {
    out_ += "/>";
    startTagOpen_ = false;
  } else {
    const auto [at, length] = open_.back();
    out_ += "</";
    if (at & kAside)
      out_.append(aside_, at & ~kAside, length);
    else
      out_.append(out_, at, length);
    out_ += '>';
  }
  open_.pop_back();
  return *this;
}

std::string XmlWriter::str() const { return startTagOpen_ ? out_ + '>' : out_; }

std::string XmlWriter::take() {
  closeStartTag();
  std::string out = std::move(out_);
  out_.clear();
  open_.clear();
  aside_.clear();
  return out;
}

std::string XmlWriter::takeWritten() {
  closeStartTag();
  for (auto& [at, length] : open_) {
    if (at & kAside) continue;
    const std::size_t kept = aside_.size();
    aside_.append(out_, at, length);
    at = kept | kAside;
  }
  std::string out = std::move(out_);
  out_.clear();
  return out;
}

}  // namespace pf::xml
