// The floor of a PostgreSQL record: a bare libpq loop that inserts rows of as many text
// values as the form has fields, each row its own transaction (one INSERT, committed when it
// returns), as fill's store does, and says how many commits a second that was.
// Usage: libpq_floor CONNINFO ROWS COLUMNS   (a database without a table named floor)
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: libpq_floor CONNINFO ROWS COLUMNS\n");
        return 2;
    }
    const int rows = std::atoi(argv[2]);
    const int columns = std::atoi(argv[3]);
    PGconn* const connection = PQconnectdb(argv[1]);
    if (PQstatus(connection) != CONNECTION_OK) {
        std::fprintf(stderr, "libpq_floor: %s", PQerrorMessage(connection));
        return 1;
    }
    std::string create =
        "CREATE TABLE floor (id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
        " entered_at timestamptz NOT NULL DEFAULT now()";
    std::string insert = "INSERT INTO floor (";
    std::string values = ") VALUES (";
    for (int c = 1; c <= columns; ++c) {
        create += ", c" + std::to_string(c) + " text";
        insert += (c == 1 ? "c" : ", c") + std::to_string(c);
        values += (c == 1 ? "$" : ", $") + std::to_string(c);
    }
    PQclear(PQexec(connection, (create + ")").c_str()));
    insert += values + ")";
    std::vector<std::string> texts(static_cast<std::size_t>(columns), "Customer 12345");
    std::vector<const char*> bound;
    for (const std::string& text : texts) bound.push_back(text.c_str());
    const auto start = std::chrono::steady_clock::now();
    for (int row = 0; row < rows; ++row) {
        PGresult* const result = PQexecParams(connection, insert.c_str(), columns, nullptr,
                                              bound.data(), nullptr, nullptr, 0);
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "libpq_floor: %s", PQerrorMessage(connection));
            return 1;
        }
        PQclear(result);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.2f %.0f\n", took.count(), rows / took.count());
    PQfinish(connection);
    return 0;
}
