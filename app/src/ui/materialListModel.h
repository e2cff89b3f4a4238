#ifndef MATERIALLISTMODEL_H
#define MATERIALLISTMODEL_H

#include "ui/listModelCore.h"

// The materials of the material table for one machine model.
class MaterialListModel : public ListModelCore
{
    Q_OBJECT
public:
    explicit MaterialListModel(QObject *parent = nullptr);

    // Fills the model from one "MaterialData" element of the material file.
    void loadData(const QJsonObject &obj) override;
    int getType() const override;
};

#endif // MATERIALLISTMODEL_H
