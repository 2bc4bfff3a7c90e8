// The text of a PDF file as a reader would find it: the pages' text operators decoded through each font's
// ToUnicode map. Enough for the PDFs our printer and PDF writer produce (compressed or plain streams, hexadecimal
// glyph strings, one- or two-byte codes), not a general PDF reader.

#include <pf/ui/testing.h>

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>

#include <map>
#include <string>

namespace pf::ui::test {

namespace {

struct PdfObject {
  QByteArray dict;
  QByteArray stream;  // inflated when it was compressed
};

QByteArray inflate(const QByteArray& data) {
  // qUncompress wants the zlib data behind a big-endian size hint; it grows its buffer when the hint is short.
  QByteArray framed(4, '\0');
  const quint32 hint = static_cast<quint32>(std::max<qsizetype>(data.size() * 8, 1024));
  framed[0] = static_cast<char>((hint >> 24) & 0xFF);
  framed[1] = static_cast<char>((hint >> 16) & 0xFF);
  framed[2] = static_cast<char>((hint >> 8) & 0xFF);
  framed[3] = static_cast<char>(hint & 0xFF);
  framed += data;
  return qUncompress(framed);
}

std::map<int, PdfObject> readObjects(const QByteArray& file) {
  std::map<int, PdfObject> out;
  static const QRegularExpression head(QStringLiteral("(\\d+) 0 obj"));
  auto it = head.globalMatch(QString::fromLatin1(file));
  while (it.hasNext()) {
    const auto m = it.next();
    const int id = m.captured(1).toInt();
    const qsizetype start = m.capturedEnd(0);
    const qsizetype end = file.indexOf("endobj", start);
    if (end < 0) break;
    QByteArray body = file.mid(start, end - start);
    PdfObject o;
    const qsizetype s = body.indexOf("stream");
    if (s >= 0 && body.indexOf("endstream") > s) {
      o.dict = body.left(s);
      qsizetype data = s + 6;
      if (body.mid(data, 2) == "\r\n") data += 2;
      else if (body.mid(data, 1) == "\n") data += 1;
      const qsizetype e = body.lastIndexOf("endstream");
      QByteArray raw = body.mid(data, e - data);
      while (raw.endsWith('\n') || raw.endsWith('\r')) raw.chop(1);
      o.stream = o.dict.contains("/FlateDecode") ? inflate(raw) : raw;
    } else {
      o.dict = body;
    }
    out[id] = o;
  }
  return out;
}

std::string utf8Of(const QByteArray& utf16Hex) {
  QString s;
  for (qsizetype i = 0; i + 4 <= utf16Hex.size(); i += 4) s += QChar(static_cast<char16_t>(utf16Hex.mid(i, 4).toUInt(nullptr, 16)));
  return s.toStdString();
}

// code (hex digits, upper case) -> text
std::map<QByteArray, std::string> readCMap(const QByteArray& cmap) {
  std::map<QByteArray, std::string> out;
  static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>|\\[|\\]"));
  auto sections = [&](const char* begin, const char* end, auto&& each) {
    for (qsizetype p = cmap.indexOf(begin); p >= 0; p = cmap.indexOf(begin, p + 1)) {
      const qsizetype e = cmap.indexOf(end, p);
      if (e < 0) break;
      std::vector<QByteArray> items;
      auto it = hex.globalMatch(QString::fromLatin1(cmap.mid(p, e - p)));
      while (it.hasNext()) {
        const auto m = it.next();
        items.push_back(m.captured(1).isEmpty() ? m.captured(0).toLatin1() : m.captured(1).toUpper().toLatin1());
      }
      each(items);
    }
  };
  sections("beginbfchar", "endbfchar", [&](const std::vector<QByteArray>& items) {
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) out[items[i]] = utf8Of(items[i + 1]);
  });
  sections("beginbfrange", "endbfrange", [&](const std::vector<QByteArray>& items) {
    for (std::size_t i = 0; i + 2 < items.size();) {
      const QByteArray lo = items[i], hi = items[i + 1];
      const int width = static_cast<int>(lo.size());
      const uint a = lo.toUInt(nullptr, 16), b = hi.toUInt(nullptr, 16);
      if (items[i + 2] == "[") {
        std::size_t j = i + 3;
        for (uint c = a; c <= b && j < items.size() && items[j] != "]"; ++c, ++j)
          out[QByteArray::number(c, 16).toUpper().rightJustified(width, '0')] = utf8Of(items[j]);
        while (j < items.size() && items[j] != "]") ++j;
        i = j + 1;
      } else {
        const uint first = items[i + 2].toUInt(nullptr, 16);
        const int dstWidth = static_cast<int>(items[i + 2].size());
        for (uint c = a; c <= b; ++c)
          out[QByteArray::number(c, 16).toUpper().rightJustified(width, '0')] =
              utf8Of(QByteArray::number(first + (c - a), 16).rightJustified(dstWidth, '0'));
        i += 3;
      }
    }
  });
  return out;
}

}  // namespace

std::string pdfText(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const std::map<int, PdfObject> objects = readObjects(f.readAll());
  // Font resource names -> their code maps.
  std::map<QByteArray, std::map<QByteArray, std::string>> fonts;
  static const QRegularExpression fontRef(QStringLiteral("/([A-Za-z0-9_.+-]+)\\s+(\\d+)\\s+0\\s+R"));
  static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
  for (const auto& [id, o] : objects) {
    auto it = fontRef.globalMatch(QString::fromLatin1(o.dict));
    while (it.hasNext()) {
      const auto m = it.next();
      const auto font = objects.find(m.captured(2).toInt());
      if (font == objects.end()) continue;
      const auto tu = toUnicode.match(QString::fromLatin1(font->second.dict));
      if (!tu.hasMatch()) continue;
      const auto cmap = objects.find(tu.captured(1).toInt());
      if (cmap != objects.end()) fonts[m.captured(1).toLatin1()] = readCMap(cmap->second.stream);
    }
  }
  // The text operators of every stream that draws text, in file order.
  static const QRegularExpression token(
      QStringLiteral("/([A-Za-z0-9_.+-]+)\\s+[-0-9.]+\\s+Tf|<([0-9A-Fa-f]*)>|(T\\*|ET|')"));
  std::string text;
  for (const auto& [id, o] : objects) {
    if (!o.stream.contains("BT")) continue;
    const std::map<QByteArray, std::string>* map = nullptr;
    auto it = token.globalMatch(QString::fromLatin1(o.stream));
    while (it.hasNext()) {
      const auto m = it.next();
      if (!m.captured(1).isEmpty()) {
        const auto found = fonts.find(m.captured(1).toLatin1());
        map = found == fonts.end() ? nullptr : &found->second;
      } else if (!m.captured(3).isEmpty()) {
        if (!text.empty() && text.back() != '\n') text += '\n';
      } else if (map && !map->empty()) {
        const QByteArray codes = m.captured(2).toUpper().toLatin1();
        const int width = static_cast<int>(map->begin()->first.size());
        for (qsizetype i = 0; i + width <= codes.size(); i += width) {
          const auto g = map->find(codes.mid(i, width));
          // a space glyph may be mapped to the first character that shares it (a tab): a reader shows a space
          if (g != map->end()) text += g->second == "\t" ? std::string(" ") : g->second;
        }
      }
    }
  }
  // ligatures and other compatibility forms read as their letters ("fi" for the one glyph), as a reader's search
  return QString::fromStdString(text).normalized(QString::NormalizationForm_KC).toStdString();
}

}  // namespace pf::ui::test
