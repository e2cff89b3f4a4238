#ifndef LIBRARYLISTMODEL_H
#define LIBRARYLISTMODEL_H

#include "ui/listModelCore.h"

// The images of the image library.
class LibraryListModel : public ListModelCore
{
    Q_OBJECT
public:
    explicit LibraryListModel(QObject *parent = nullptr);

    // Fills the model from the root object of the image library file.
    void loadData(const QJsonObject &obj) override;
    int getType() const override;
};

#endif // LIBRARYLISTMODEL_H
