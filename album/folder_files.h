// The files of a folder in the order people expect: by name, case-insensitively, runs of
// digits compared as numbers (IMG_2 before IMG_10), the order the file manager shows them in.
// The editor's quick wizard and drops and folivo-cli make list a folder through here, so a
// folder becomes the same album whichever program made it.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace folivo::album {

// <0, 0 or >0 as a comes before, with or after b: runs of digits by their value (leading
// zeros ignored, "02" and "2" alike), everything else case-insensitively, a name before the
// longer names it starts. Names alike in that order go by their characters, so only equal
// names compare equal and a listing never depends on the order the disk returned it in.
int CompareNaturally(QStringView a, QStringView b);
// Sorts full file names by their names (the part after the last /) in that order.
void SortNaturally(QStringList& names);
// The files (no folders, no hidden files) of folder matching patterns ("*.jpg"; all files
// when empty), as absolute names in natural order. Surrounding white space in folder is
// dropped; a folder that cannot be read lists nothing.
QStringList FolderFiles(const QString& folder, const QStringList& patterns = {});

} // namespace folivo::album
