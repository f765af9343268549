#pragma once

#include <SQLiteCpp/SQLiteCpp.h>
#include <boost/describe.hpp>
#include <boost/mp11/algorithm.hpp>

#include <optional>
#include <unordered_map>
#include <vector>

namespace kestrun {

/// Seconds since 1970 on the server's clock.
using UnixTime = std::int64_t;

inline constexpr UnixTime SecondsPerDay = 86'400;

/// A statement's text. Only a literal makes one, so a value can enter SQL only by being bound.
struct Sql {
    consteval Sql(const char* text) : text(text) {}
    const char* text;
};

/// The server's SQLite file, for one thread at a time. Statements are prepared once. A failure throws.
class Database {
public:
    /// Creates the tables in a new file, and brings an older one up to date. A newer one throws a
    /// `StartError` and is left as it is.
    explicit Database(const std::string& path);

    /// What makes the file unfit to serve from: empty, damaged or no database. Nothing for a sound file,
    /// or none at all.
    static std::optional<std::string> FindDamage(const std::string& path);

    /// Undoes everything since it began, unless it is committed.
    SQLite::Transaction Begin() {
        return SQLite::Transaction(connection, SQLite::TransactionBehavior::IMMEDIATE);
    }

    /// Gives the number of rows changed.
    int Run(Sql sql, const auto&... values) { return Bind(sql, values...)->exec(); }

    /// Each column goes into the described field of its name; a plain number takes the first column.
    template <class Row>
    std::vector<Row> Select(Sql sql, const auto&... values) {
        const Running statement = Bind(sql, values...);
        std::vector<Row> rows;
        while (statement->executeStep()) {
            Row& row = rows.emplace_back();
            for (int i = 0; i < statement->getColumnCount(); ++i) Read(statement->getColumn(i), row);
        }
        return rows;
    }

    template <class Row>
    std::optional<Row> SelectOne(Sql sql, const auto&... values) {
        std::vector<Row> rows = Select<Row>(sql, values...);
        return rows.empty() ? std::nullopt : std::optional(std::move(rows.front()));
    }

private:
    struct Reset {
        void operator()(SQLite::Statement* statement) const { statement->tryReset(); }
    };
    using Running = std::unique_ptr<SQLite::Statement, Reset>;

    Running Bind(Sql sql, const auto&... values) {
        Running statement(&statements.try_emplace(sql.text, connection, sql.text).first->second);
        [[maybe_unused]] int index = 0;
        (statement->bind(++index, values), ...);
        return statement;
    }

    static void Read(const SQLite::Column& column, int& number) { number = column.getInt(); }
    static void Read(const SQLite::Column& column, std::int64_t& number) { number = column.getInt64(); }
    static void Read(const SQLite::Column& column, std::string& text) { text = column.getString(); }
    template <class Row>
    static void Read(const SQLite::Column& column, Row& row) {
        using Fields = boost::describe::describe_members<Row, boost::describe::mod_any_access>;
        boost::mp11::mp_for_each<Fields>([&, name = std::string_view(column.getName())](auto field) {
            if (name == field.name) Read(column, row.*field.pointer);
        });
    }

    SQLite::Database connection;
    std::unordered_map<const char*, SQLite::Statement> statements;
};

}  // namespace kestrun
