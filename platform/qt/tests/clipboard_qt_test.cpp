// The clipboard on Qt, offscreen: Unicode text goes to the system clipboard
// as text/plain and the registered "Rich Text Format" as text/rtf, nothing
// else; what another program put there is read back in the program's own
// shape (UTF-16 with its 0 character, rich text with a 0 byte); nothing
// reaches the system clipboard before CloseClipboard; and the export at the
// Unicode letter base puts rich text with its plain text beside it, in one
// change of the system clipboard.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

#include "content/letters.h"
#include "export/export.h"
#include "platform/clipboard.h"

namespace {

std::vector<uint8_t> Utf16Bytes(std::u16string_view text) {
  std::vector<uint8_t> bytes;
  for (char16_t c : text) bytes.insert(bytes.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

std::vector<uint8_t> Bytes(std::string_view text, bool terminated) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  if (terminated) bytes.push_back(0);
  return bytes;
}

QClipboard* System() { return QGuiApplication::clipboard(); }

QStringList Formats() {
  const QMimeData* data = System()->mimeData();
  return data ? data->formats() : QStringList();
}

class QtClipboard : public testing::Test {
 protected:
  void SetUp() override {
    System()->clear();
    rich = RegisterClipboardFormat(kRichTextFormatName);
    ASSERT_NE(rich, 0u);
  }
  void TearDown() override {
    CloseClipboard();
    BindLetterSettings(nullptr, nullptr);
    System()->clear();
  }

  uint32_t rich = 0;
};

TEST_F(QtClipboard, UnicodeTextGoesAsPlainTextAlone) {
  const std::u16string text = u"\u05E9\u05DC\u05D5\u05DD\r\nx \U0001F600";
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  ASSERT_TRUE(SetClipboardData(kClipboardUnicodeText, Utf16Bytes(text)));
  CloseClipboard();
  EXPECT_EQ(Formats(), QStringList{QStringLiteral("text/plain")});
  EXPECT_EQ(System()->text().toStdU16String(), text);
  EXPECT_EQ(System()->mimeData()->data(QStringLiteral("text/plain")), QString::fromStdU16String(text).toUtf8());
}

TEST_F(QtClipboard, RichTextGoesAsTextRtfAloneWithoutItsZero) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  ASSERT_TRUE(SetClipboardData(rich, Bytes("{\\rtf1 \\u1488}\r\n", true)));
  CloseClipboard();
  EXPECT_EQ(Formats(), QStringList{QStringLiteral("text/rtf")});
  EXPECT_FALSE(System()->mimeData()->hasText());
  EXPECT_EQ(System()->mimeData()->data(QStringLiteral("text/rtf")), QByteArray("{\\rtf1 \\u1488}\r\n"));
}

TEST_F(QtClipboard, ReadsWhatAnotherProgramPutThere) {
  auto* data = new QMimeData;
  data->setText(QStringLiteral("abc \u05D0"));
  data->setData(QStringLiteral("text/rtf"), QByteArray("{\\rtf1 old}\r\n"));
  data->setData(QStringLiteral("text/html"), QByteArray("<b>x</b>"));
  System()->setMimeData(data);

  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetClipboardData(kClipboardUnicodeText), Utf16Bytes(u"abc \u05D0"));
  EXPECT_EQ(GetClipboardData(rich), Bytes("{\\rtf1 old}\r\n", true));
  EXPECT_EQ(GetClipboardData(RegisterClipboardFormat(u"HTML Format")), std::nullopt);
  CloseClipboard();
  // Only read: the system clipboard is left as it was.
  EXPECT_EQ(System()->mimeData(), data);

  System()->setText(QStringLiteral("plain"));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetClipboardData(rich), std::nullopt);
  CloseClipboard();
}

TEST_F(QtClipboard, WhatIsSetReachesTheSystemAtClose) {
  System()->setText(QStringLiteral("old"));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));  // not twice
  EmptyClipboard();
  EXPECT_EQ(GetClipboardData(kClipboardUnicodeText), std::nullopt);  // emptied, for the program
  ASSERT_TRUE(SetClipboardData(rich, Bytes("{\\rtf1 new}", true)));
  EXPECT_EQ(GetClipboardData(rich), Bytes("{\\rtf1 new}", true));
  EXPECT_EQ(System()->text(), QStringLiteral("old"));  // the system's still
  CloseClipboard();
  EXPECT_EQ(Formats(), QStringList{QStringLiteral("text/rtf")});

  // Set without Empty keeps what was there; Empty alone clears it.
  System()->setText(QStringLiteral("kept"));
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(SetClipboardData(rich, Bytes("{\\rtf1 added}", false)));
  CloseClipboard();
  EXPECT_EQ(System()->text(), QStringLiteral("kept"));
  EXPECT_EQ(System()->mimeData()->data(QStringLiteral("text/rtf")), QByteArray("{\\rtf1 added}"));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_TRUE(Formats().isEmpty());

  // Closed, nothing is read or set; other formats are never set.
  EXPECT_FALSE(SetClipboardData(kClipboardUnicodeText, Utf16Bytes(u"x")));
  EXPECT_EQ(GetClipboardData(kClipboardUnicodeText), std::nullopt);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(SetClipboardData(RegisterClipboardFormat(u"HTML Format"), Bytes("<b>x</b>", true)));
  EXPECT_FALSE(SetClipboardData(1, Bytes("x", true)));
  CloseClipboard();
  EXPECT_TRUE(Formats().isEmpty());
}

TEST_F(QtClipboard, NamesKeepTheirNumbers) {
  EXPECT_EQ(RegisterClipboardFormat(kRichTextFormatName), rich);
  const uint32_t other = RegisterClipboardFormat(u"Another Format");
  EXPECT_NE(other, rich);
  EXPECT_NE(other, 0u);
  EXPECT_EQ(RegisterClipboardFormat(u"Another Format"), other);
  EXPECT_EQ(RegisterClipboardFormat(u""), 0u);
}

// The export end to end on the desktop clipboard: at the Unicode base rich
// text and its plain text together, in one change of the system clipboard,
// appended to what is there; Unicode text alone at base 97.
TEST_F(QtClipboard, TheExportPutsRichTextWithPlainTextOrPlainText) {
  int32_t base = kUnicodeLetterBase;
  uint32_t flags = 0;
  BindLetterSettings(&base, &flags);
  System()->setText(QStringLiteral("old"));
  int changes = 0;
  const QMetaObject::Connection counting =
      QObject::connect(System(), &QClipboard::dataChanged, [&changes] { ++changes; });
  PutPlainText(u"\u05D0\r\n", false);
  EXPECT_EQ(changes, 1);
  QStringList formats = Formats();
  formats.sort();
  EXPECT_EQ(formats, (QStringList{QStringLiteral("text/plain"), QStringLiteral("text/rtf")}));
  EXPECT_EQ(System()->mimeData()->data(QStringLiteral("text/plain")), QByteArray("\xD7\x90\r\n"));
  const QByteArray document = System()->mimeData()->data(QStringLiteral("text/rtf"));
  EXPECT_EQ(document,
            QByteArray::fromStdString(std::string(kRichTextHeader) + "\\u1488\\par\\par\r\n\\par\\par\r\n}\r\n"));
  PutPlainText(u"\u05D1", true);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(
      System()->mimeData()->data(QStringLiteral("text/rtf")),
      document.chopped(3) + QByteArray::fromStdString(std::string(kAppendSeparator)) + "\\u1489\\par\\par\r\n}\r\n");
  EXPECT_EQ(System()->text(), QStringLiteral("\u05D0\r\n\r\n*  *  *  *  *\r\n\r\n\u05D1"));
  QObject::disconnect(counting);

  base = kLatinLetterBase;
  System()->setMimeData(new QMimeData);
  PutPlainText(u"ab\r\n", true);  // no Unicode text there: as Copy
  EXPECT_EQ(Formats(), QStringList{QStringLiteral("text/plain")});
  EXPECT_EQ(System()->text(), QStringLiteral("ab\r\n"));
  PutPlainText(u"c", true);
  EXPECT_EQ(System()->text(), QStringLiteral("ab\r\nc"));
}

}  // namespace
