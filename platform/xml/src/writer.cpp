#include "pf/xml/xml.h"

namespace pf::xml {

std::string XmlWriter::escape(const std::string& text, bool inAttribute) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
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
      default:
        // Other control characters may not stand raw in an XML document: a reference keeps them readable (our
        // reader takes it back; a strict one refuses the document instead of misreading it).
        if (static_cast<unsigned char>(c) < 0x20) {
          static const char hex[] = "0123456789ABCDEF";
          out += "&#x";
          out += hex[(c >> 4) & 0xF];
          out += hex[c & 0xF];
          out += ';';
        } else {
          out += c;
        }
    }
  }
  return out;
}

void XmlWriter::closeStartTag() {
  if (startTagOpen_) out_ += '>';
  startTagOpen_ = false;
}

XmlWriter& XmlWriter::startElement(const std::string& name) {
  closeStartTag();
  out_ += '<';
  out_ += name;
  open_.push_back(name);
  startTagOpen_ = true;
  return *this;
}

XmlWriter& XmlWriter::attribute(const std::string& name, const std::string& value) {
  if (!startTagOpen_) throw rtl::EInvalidOperation("XML attribute \"" + name + "\" outside a start tag");
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  out_ += escape(value, true);
  out_ += '"';
  return *this;
}

XmlWriter& XmlWriter::text(const std::string& text) {
  closeStartTag();
  out_ += escape(text, false);
  return *this;
}

XmlWriter& XmlWriter::endElement() {
  if (open_.empty()) throw rtl::EInvalidOperation("No XML element is open");
  if (startTagOpen_) {
    out_ += "/>";
    startTagOpen_ = false;
  } else {
    out_ += "</";
    out_ += open_.back();
    out_ += '>';
  }
  open_.pop_back();
  return *this;
}

std::string XmlWriter::str() const { return startTagOpen_ ? out_ + '>' : out_; }

}  // namespace pf::xml
