// The fixture of the store's tests, run once per backend: a migrated store on a fresh database
// (a PostgreSQL case skips where the server is missing), and a pupil with a stand-in hash.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "school/store/Store.h"
#include "school/store/TestDatabases.h"

namespace school::testing {

class BackendTest : public ::testing::TestWithParam<eBackend> {
protected:
    // A fixture's own SetUp calls this first and returns when IsSkipped().
    void SetUp() override {
        if (GetParam() == eBackend::Postgres) {
            if (auto why = PostgresUnavailable()) GTEST_SKIP() << *why;
        }
        _database = std::make_unique<TestDatabase>(GetParam());
        _store = OpenStore(_database->Url(), true);
        _store->Migrate();
    }
    void TearDown() override {
        _store.reset();
        _database.reset();
    }

    // Grade 3, class 1, number 1 unless the caller changes them before adding.
    static Pupil StandInPupil(int64_t schoolId, const std::string& login, const std::string& name) {
        Pupil pupil;
        pupil.SchoolId = schoolId;
        pupil.LoginId = login;
        pupil.PasswordHash = "$argon2id$stand-in";
        pupil.Name = name;
        pupil.Grade = 3;
        pupil.ClassNo = 1;
        pupil.Number = 1;
        return pupil;
    }

    std::unique_ptr<TestDatabase> _database;
    std::unique_ptr<Store> _store;
};

}  // namespace school::testing
