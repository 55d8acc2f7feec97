#pragma once

#include <QString>

// Objects whose text properties can be asked for by name at run time (elements, the header).
class QvNamedStrings {
public:
    virtual ~QvNamedStrings() = default;
    // False when the object has no text property of that name; names compare without case.
    virtual bool stringProperty(const QString& name, QString& value) const = 0;
};
