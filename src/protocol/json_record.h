#pragma once

// The one reader and writer of JSON records. A record is any type described with Boost.Describe whose
// fields are bools, numbers, texts, records, or optionals, vectors and string-keyed maps of those.

#include <boost/describe.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/mp11/algorithm.hpp>

#include <charconv>
#include <concepts>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/saturate.h"

/// Describes a record from the inside, as a template needs it. The API's records are templates of their
/// text type, so that the game reads into QString what the server writes from std::string.
#define JSON_FIELDS(Record, ...) BOOST_DESCRIBE_CLASS(Record, (), (__VA_ARGS__), (), ())

namespace kestrun {

/// Thrown by a codec; `ReadJson` turns it into an error text.
struct JsonTypeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// How a type is read and written. The general case is a record.
template <class T>
struct JsonCodec {
    using Fields = boost::describe::describe_members<T, boost::describe::mod_any_access>;

    static void Read(const boost::json::value& json, T& record);
    static boost::json::value Write(const T& record);
};

/// Null leaves `target` as it is.
template <class T>
void ReadJsonValue(const boost::json::value& json, T& target) {
    if (!json.is_null()) JsonCodec<T>::Read(json, target);
}

template <class T>
void JsonCodec<T>::Read(const boost::json::value& json, T& record) {
    if (!json.is_object()) throw JsonTypeError("expected an object");
    boost::mp11::mp_for_each<Fields>([&](auto field) {
        try {
            if (const auto* value = json.get_object().if_contains(field.name)) {
                ReadJsonValue(*value, record.*field.pointer);
            }
        } catch (const JsonTypeError& error) {
            throw JsonTypeError(std::string(field.name) + ": " + error.what());
        }
    });
}

template <class T>
boost::json::value JsonCodec<T>::Write(const T& record) {
    boost::json::object object;
    boost::mp11::mp_for_each<Fields>([&](auto field) {
        const auto& value = record.*field.pointer;
        object[field.name] = JsonCodec<std::remove_cvref_t<decltype(value)>>::Write(value);
    });
    return object;
}

template <>
struct JsonCodec<bool> {
    static void Read(const boost::json::value& json, bool& flag) {
        if (!json.is_bool()) throw JsonTypeError("expected true or false");
        flag = json.get_bool();
    }
    static boost::json::value Write(bool flag) { return flag; }
};

template <>
struct JsonCodec<double> {
    static void Read(const boost::json::value& json, double& number) {
        number = json.is_number() ? json.to_number<double>() : FromText(json);
    }
    static boost::json::value Write(double number) { return number; }

private:
    // Servers that pass database rows straight through send their numbers as strings.
    static double FromText(const boost::json::value& json) {
        if (const auto* text = json.if_string()) {
            double number = 0;
            const auto [end, error] = std::from_chars(text->begin(), text->end(), number);
            if (error == std::errc() && end == text->end() && std::isfinite(number)) return number;
        }
        throw JsonTypeError("expected a number");
    }
};

template <std::signed_integral Integer>
struct JsonCodec<Integer> {
    static void Read(const boost::json::value& json, Integer& number) {
        double exact = 0;
        JsonCodec<double>::Read(json, exact);
        number = Saturate<Integer>(exact);
    }
    static boost::json::value Write(Integer number) { return number; }
};

template <>
struct JsonCodec<std::string> {
    static void Read(const boost::json::value& json, std::string& text) {
        if (!json.is_string()) throw JsonTypeError("expected a string");
        text.assign(json.get_string().data(), json.get_string().size());
    }
    static boost::json::value Write(const std::string& text) { return boost::json::string(text); }
};

template <class T>
struct JsonCodec<std::optional<T>> {
    static void Read(const boost::json::value& json, std::optional<T>& item) {
        JsonCodec<T>::Read(json, item.emplace());
    }
    static boost::json::value Write(const std::optional<T>& item) {
        return item ? JsonCodec<T>::Write(*item) : boost::json::value();
    }
};

template <class T>
struct JsonCodec<std::vector<T>> {
    static void Read(const boost::json::value& json, std::vector<T>& items) {
        if (!json.is_array()) throw JsonTypeError("expected an array");
        items.clear();
        for (const auto& item : json.get_array()) ReadJsonValue(item, items.emplace_back());
    }
    static boost::json::value Write(const std::vector<T>& items) {
        boost::json::array array;
        for (const T& item : items) array.push_back(JsonCodec<T>::Write(item));
        return array;
    }
};

template <class T>
struct JsonCodec<std::map<std::string, T>> {
    static void Read(const boost::json::value& json, std::map<std::string, T>& items) {
        if (!json.is_object()) throw JsonTypeError("expected an object");
        items.clear();
        for (const auto& item : json.get_object()) ReadJsonValue(item.value(), items[item.key()]);
    }
    static boost::json::value Write(const std::map<std::string, T>& items) {
        boost::json::object object;
        for (const auto& [key, item] : items) object[key] = JsonCodec<T>::Write(item);
        return object;
    }
};

/// A blank text and `null` give neither a record nor an error.
template <class T>
struct ParsedJson {
    std::optional<T> record;
    std::string error;
};

template <class T>
ParsedJson<T> ReadJson(std::string_view text) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return {};

    boost::json::parse_options options;
    options.max_depth = 32;
    boost::json::error_code failure;
    const boost::json::value json = boost::json::parse(text, failure, {}, options);
    if (failure) return {std::nullopt, failure.message()};

    try {
        ParsedJson<T> parsed;
        ReadJsonValue(json, parsed.record);
        return parsed;
    } catch (const JsonTypeError& error) {
        return {std::nullopt, error.what()};
    }
}

/// Compact, with every field in declaration order.
template <class T>
std::string WriteJson(const T& record) {
    return boost::json::serialize(JsonCodec<T>::Write(record));
}

}  // namespace kestrun
