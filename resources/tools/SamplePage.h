#pragma once

#include <QImage>

// The bundled sample page: a printed page of text to annotate.
namespace icons {

QImage samplePage();

} // namespace icons
