#pragma once

#include "propose/NxFoundWord.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace mrk {

// The words of a printed page as Tesseract finds them: its word boxes, with
// leading and trailing punctuation taken out by its symbol boxes, and its
// reading of each word, which only steers the alignment.
class NxPrintedFinder
{
public:
    // Each thread keeps one recogniser per language, made on first use.
    // Returns false with error set when the language has no model.
    static bool find(const QImage& image, const QString& language, QList<NxFoundWord>* words, QString* error,
                     const std::atomic_bool* cancel = nullptr, const std::function<void(int)>& progress = {});

    // Tesseract's plain recognition of the page, its text only: what the
    // benchmark compares the finder's time with.
    static QString recognise(const QImage& image, const QString& language);

    // Languages with a model installed ("eng", "deu", "Fraktur", ...).
    static QStringList languages();
    // Whether every part of "deu+eng" has a model; says which one lacks it.
    static bool hasLanguage(const QString& language, QString* why);
};

} // namespace mrk
