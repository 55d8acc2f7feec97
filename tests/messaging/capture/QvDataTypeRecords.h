#pragma once
// A small data type list for the VARIES tests: three records with their descriptions and default
// lengths, as the main window's list carries them.

#include "model/library/LibraryRecords.h"

#include <QList>

#include <memory>

inline QList<std::shared_ptr<const TDataTypes>> testDataTypeRecords() {
    QList<std::shared_ptr<const TDataTypes>> records;
    for (const auto& [dt, name, length] : {std::tuple{"CE", "Coded Element", 250}, std::tuple{"NM", "Numeric", 16},
                                           std::tuple{"ST", "String Data", 199}}) {
        auto r = std::make_shared<TDataTypes>();
        r->DT = QLatin1String(dt);
        r->Name = QLatin1String(name);
        r->MaxLength = length;
        records.append(r);
    }
    return records;
}
