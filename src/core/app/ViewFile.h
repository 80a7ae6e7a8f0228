#pragma once

#include "base/AppState.h"
#include "base/MainState.h"

#include <QByteArray>
#include <QString>

namespace vx {

// The view file "zVantorix.view" beside the settings file: how the main window shows the
// collection, kept between runs. The settings file keeps its one line; this one holds a line
// "order=name" or "order=newest", then carriage return and line feed.
QString ViewFilePath(const AppState& app);

// The order a view file's bytes hold: by name unless they hold the newest-first line.
CollectionOrder OrderFromViewFile(const QByteArray& bytes);
// The order the program's view file holds; a missing, unreadable or damaged file means the
// order by name, and nothing is told.
CollectionOrder ReadCollectionOrder(const AppState& app);
// Writes the view file holding `order` through the atomic writer; fails as the writer does.
void WriteCollectionOrder(const AppState& app, CollectionOrder order);

}  // namespace vx
