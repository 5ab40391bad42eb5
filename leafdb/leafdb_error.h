// The engine's error: every failure of the database engine is raised as ELeafDBError
// carrying the user-visible message.
#pragma once

#include <stdexcept>
#include <string>

namespace folivo::leafdb {

class ELeafDBError : public std::runtime_error {
public:
    explicit ELeafDBError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace folivo::leafdb
