#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Pages for the export benchmarks and the floor they are held against.
namespace bench {

// A PAGE 2019 page of 1,000 words (10 regions of 10 lines of 10 words, each
// word with its outline and text, each line with its baseline and text) on
// an A4 page at 300 dpi, named page.png.
QByteArray thousandWordPage();

// Writes an A4 page at 300 dpi as PNG with lines of text on it, so that its
// codec has work to do. False when it cannot be written.
bool writeA4Image(const QString &path);

// Fills folder with `pages` pages page-0.png ... each with groundTruth in
// page-<n><suffix> beside it ("_attributes.xml": the program's own file,
// ".xml": a PAGE file). The images are hard links of one A4 image where the
// file system allows it. Returns the ground-truth files, none when one
// could not be written (error says which).
QStringList writeExportFolder(const QString &folder, int pages, const QByteArray &groundTruth, const QString &suffix,
                              QString *error);

// The floor of any converter of these files: each read, parsed by libxml2 and
// written again into outFolder as it is, on `threads` threads of the global
// pool (1: one core). Returns the seconds the whole took.
double bareParseAndWrite(const QStringList &files, const QString &outFolder, int threads);

} // namespace bench
