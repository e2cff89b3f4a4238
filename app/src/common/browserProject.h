#ifndef BROWSERPROJECT_H
#define BROWSERPROJECT_H

#include <QJsonObject>
#include <QString>

// Projects of the browser-based software (".ksd"): one canvas object becomes
// the project object of one item (the rest lives in DataManager and ItemInfo).

// The item object of a raster item from a canvas object whose "paths" hold a
// PNG data URL. The image is reduced to burn and leave pixels as a loaded file
// is; an object without usable image data gets no "ImageData".
QJsonObject convertBrowserImage(const QJsonObject &canvasObject);

// A canvas colour text in a form the project's colour objects read: rgb() and
// rgba() texts become "#rrggbb" (or "none"), any other text stays as it is.
QString browserColorText(const QString &text);
// The "Common" attribute object of a canvas object or path, with the given transform.
QJsonObject browserCommonObject(const QJsonObject &source, const QJsonObject &transform);

// The item object of a vector item from a canvas object's path elements.
QJsonObject convertBrowserVector(const QJsonObject &canvasObject);

#endif // BROWSERPROJECT_H
