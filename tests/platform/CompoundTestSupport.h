#pragma once
// Helpers for the tests of compound files.

#include "platform/QvCompoundFile.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

// Writes a stream of that name into the storage, checking that every byte went.
inline void writeStream(QvStorage& storage, const QString& name, const QByteArray& bytes) {
    auto s = storage.createStream(name);
    ASSERT_EQ(s->write(bytes), bytes.size());
}
