#pragma once

#include <QList>
#include <QUrl>

// Asks the desktop's file manager (org.freedesktop.FileManager1.ShowItems) to show the items
// selected; where no file manager answers, opens their folders with the default handler. Returns
// at once: the answer is awaited by the event loop.
void showItemsInFileManager(const QList<QUrl>& urls);
