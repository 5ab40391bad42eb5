// Property text: the clipboard form of an item. One line per property,
//   NAME "=" Base64(UTF-8 value) CR
// with "CLASSNAME" first. Reading is lenient (the text comes from outside): lines without
// "=" are ignored, the first line with a wanted name wins, and Base64 decoding skips stray
// characters and keeps whatever decoded before a fault.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace folivo::album {

// RFC 4648 alphabet, padded with "=".
QByteArray EncodeBase64(const QByteArray& bytes);
// Drops every character that is neither in the alphabet nor "="; decodes groups of four and
// stops at the first incomplete or malformed group, returning what was decoded before it.
QByteArray DecodeBase64Lenient(const QByteArray& text);

// Splits a property text into lines at CR, LF or CR LF.
QStringList SplitPropertyText(const QString& text);

// Writers: append one line to text. Booleans are written "True" / "False".
void AppendTextProperty(QString& text, const QString& name, const QString& value);
void AppendIntegerProperty(QString& text, const QString& name, int value);
void AppendColorProperty(QString& text, const QString& name, int color);
void AppendBooleanProperty(QString& text, const QString& name, bool value);

// Readers. A missing property reads as the empty text. Integers and colours must be decimal
// 32-bit integers: anything else, empty text included, raises AlbumManagerException with the
// conversion message. Booleans accept "True"/"False" in any case or an integer (non-zero is
// true); anything else reads as false.
QString ReadTextProperty(const QStringList& lines, const QString& name);
int ReadIntegerProperty(const QStringList& lines, const QString& name);
int ReadColorProperty(const QStringList& lines, const QString& name);
bool ReadBooleanProperty(const QStringList& lines, const QString& name);
// An integer that must lie in min..max (e.g. a one-byte field); out of range raises the
// conversion message as well.
int ReadIntegerProperty(const QStringList& lines, const QString& name, int min, int max);

// Strict decimal conversion shared by the text and row forms.
int StrToInt(const QString& text);

} // namespace folivo::album
