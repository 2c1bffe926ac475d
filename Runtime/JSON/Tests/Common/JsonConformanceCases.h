/*
 * Builds a table of JSON texts, each paired with the result a reader must give for it. A caller
 * reads member "v" of the text as a string and compares it with the expected text; where that
 * pointer is null the whole text must be refused. The pointer decides the check, while the prefix
 * of the name serves whoever reads a failure. Most texts are short literals, and the deep or very
 * long ones are put together at run time, so the table is a vector filled on each call and not a
 * constant array.
 */
#pragma once

#include <string>
#include <vector>

// Malformed and edge-case JSON texts in the naming of the public conformance
// corpora: y_ must be accepted, n_ refused, i_ is the library's choice, fixed here.
// An accepted text is an object whose member "v" reads (as a string) to expected;
// a refused one has no expected text.
struct JsonConformanceCase
{
    // Identifies the case in a failure message; nothing branches on it.
    std::string name;
    // Built from literals or strings and used with its size, so a case with a raw NUL would have
    // to give its length: a plain literal ends at the first NUL.
    std::string text;
    // Points at a string literal, so it stays valid after the table is gone. The empty string is a
    // real expectation and differs from null: the 512-level case is accepted, and its array reads
    // as "".
    const char* expected;
};

// Levels 3 gives {"v":[[]]}: one object and two arrays. Pass at least 2: with 1 the member has no
// value and the text is invalid, and with 0 the count -1 turns into a huge size that std::string
// refuses by throwing.
inline std::string JsonNestedText(int levels)
{
    // The object is the first level, the arrays the rest.
    return "{\"v\":" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
}

// The vector and its strings are copied out of the initializer list, the 100000-bracket text
// included, so call it once per loop and not once per case.
inline std::vector<JsonConformanceCase> JsonConformanceCases()
{
    // A \x escape belongs to C++ and puts a raw byte in the text, while a doubled backslash leaves
    // an escape for the JSON reader to decode. C++ takes as many hexadecimal digits after \x as
    // follow, so a literal is split where the next letter is one: "\xC3\xA9" directly followed by
    // "abc" would be read as one oversized escape. Numbers are expected in the reader's own string
    // form, so -0 gives "0" and 1E2, a double, gives "100.000000".
    return {
        {"y_object_simple", "{\"v\":1}", "1"},
        {"y_white_space_around", " \t\r\n{\"v\":true} \n", "true"},
        {"y_string_escapes", "{\"v\":\"q\\\"\\\\\\/\\b\\f\\n\\r\\t\\u0041\"}", "q\"\\/\b\f\n\r\tA"},
        {"y_string_surrogate_pair", "{\"v\":\"\\ud83d\\ude00\"}", "\xF0\x9F\x98\x80"},
        {"y_string_raw_utf8", "{\"v\":\"\xC3\xA9\xE2\x82\xAC\"}", "\xC3\xA9\xE2\x82\xAC"},
        {"y_string_delete_character", "{\"v\":\"\x7F\"}", "\x7F"},
        {"y_number_negative_zero", "{\"v\":-0}", "0"},
        {"y_number_exponent", "{\"v\":1E2}", "100.000000"},
        {"y_number_negative", "{\"v\":-12}", "-12"},
        {"y_empty_key", "{\"\":1,\"v\":2}", "2"},
        {"y_duplicate_keys_first_wins", "{\"v\":1,\"v\":2}", "1"},
        {"y_hex_member_15_digits", "{\"v\":\"010000000000000\"}", "010000000000000"},
        {"y_nested_512", JsonNestedText(512), ""},
        {"y_string_long_run_then_escape", "{\"v\":\"abcdefghijklmnopqrstuvwxyz\\nABCDEFGHIJKLMNOP\"}",
         "abcdefghijklmnopqrstuvwxyz\nABCDEFGHIJKLMNOP"},
        {"y_string_escape_then_long_run", "{\"v\":\"\\u00e9abcdefghijklmnopqrstuvwxyz\\t\"}",
         "\xC3\xA9"
         "abcdefghijklmnopqrstuvwxyz\t"},
        {"y_string_raw_utf8_after_long_run", "{\"v\":\"abcdefghijklmnopq\xF0\x9F\x98\x80xyz\xC3\xA9\"}",
         "abcdefghijklmnopq\xF0\x9F\x98\x80xyz\xC3\xA9"},
        {"y_key_raw_utf8", "{\"\xC3\xA9\xE2\x82\xAC\":1,\"v\":2}", "2"},
        {"y_number_exponent_marks_in_strings", "{\"e123\":\"1e999\",\"v\":2.5E+10}", "25000000000.000000"},
        {"y_number_three_digit_exponent", "{\"v\":1.5e-100}", "0.000000"},
        {"y_number_300_digits_in_a_string", "{\"s\":\"" + std::string(400, '9') + "\",\"v\":1}", "1"},
        {"y_number_18_digits", "{\"v\":-999999999999999999}", "-999999999999999999"},
        {"y_number_19_digits", "{\"v\":9999999999999999999}", "9999999999999999999"},
        {"n_object_trailing_comma", "{\"v\":1,}", nullptr},
        {"n_array_trailing_comma", "{\"v\":[1,]}", nullptr},
        {"n_number_leading_zero", "{\"v\":01}", nullptr},
        {"n_number_trailing_point", "{\"v\":1.}", nullptr},
        {"n_number_leading_point", "{\"v\":.5}", nullptr},
        {"n_number_plus", "{\"v\":+1}", nullptr},
        {"n_number_hex", "{\"v\":0x10}", nullptr},
        {"n_number_nan", "{\"v\":NaN}", nullptr},
        {"n_number_infinity", "{\"v\":Infinity}", nullptr},
        {"n_number_minus_infinity", "{\"v\":-Infinity}", nullptr},
        {"n_single_quoted_key", "{'v':1}", nullptr},
        {"n_single_quoted_value", "{\"v\":'a'}", nullptr},
        {"n_unquoted_key", "{v:1}", nullptr},
        {"n_missing_colon", "{\"v\" 1}", nullptr},
        {"n_true_capitalised", "{\"v\":True}", nullptr},
        {"n_line_comment", "{\"v\":1}//x", nullptr},
        {"n_block_comment", "{\"v\":/*x*/1}", nullptr},
        {"n_string_raw_tab", "{\"v\":\"a\tb\"}", nullptr},
        {"n_string_raw_newline", "{\"v\":\"a\nb\"}", nullptr},
        {"n_string_raw_control", "{\"v\":\"a\x01\"}", nullptr},
        {"n_string_bad_escape", "{\"v\":\"\\x\"}", nullptr},
        {"n_string_bad_unicode_escape", "{\"v\":\"\\u12G4\"}", nullptr},
        {"n_string_lone_high_surrogate", "{\"v\":\"\\ud800\"}", nullptr},
        {"n_string_lone_low_surrogate", "{\"v\":\"\\udc00\"}", nullptr},
        {"n_key_lone_low_surrogate", "{\"\\udfff\":1,\"v\":1}", nullptr},
        {"n_string_high_surrogate_then_letter", "{\"v\":\"\\ud800\\u0041\"}", nullptr},
        {"n_utf8_lone_continuation", "{\"v\":\"\x80\"}", nullptr},
        {"n_utf8_overlong", "{\"v\":\"\xC0\xAF\"}", nullptr},
        {"n_utf8_encoded_surrogate", "{\"v\":\"\xED\xA0\x80\"}", nullptr},
        {"n_utf8_above_last_code_point", "{\"v\":\"\xF4\x90\x80\x80\"}", nullptr},
        {"n_utf8_truncated", "{\"v\":\"\xE2\x82\"}", nullptr},
        {"n_utf8_truncated_before_escape", "{\"v\":\"\xE2\x82\\n\"}", nullptr},
        {"n_utf8_continuation_after_long_run", "{\"v\":\"abcdefghijklmno\x80xyzxyzxyz\"}", nullptr},
        {"n_utf8_overlong_in_key", "{\"\xC0\xAF\":1,\"v\":1}", nullptr},
        {"n_utf8_encoded_surrogate_in_key", "{\"\xED\xB0\x80\":1,\"v\":1}", nullptr},
        {"n_string_control_after_long_run", "{\"v\":\"abcdefghijklmno\x1Fxyzxyzxyz\"}", nullptr},
        {"n_truncated_object", "{\"v\":1", nullptr},
        {"n_truncated_string", "{\"v\":\"ab", nullptr},
        {"n_truncated_literal", "{\"v\":tru", nullptr},
        {"n_empty", "", nullptr},
        {"n_white_space_only", " \n\t ", nullptr},
        {"n_two_values", "{\"v\":1}{\"v\":2}", nullptr},
        {"n_two_values_spaced", "{\"v\":1} 2", nullptr},
        {"n_open_brackets_100000", std::string(100000, '['), nullptr},
        {"n_nested_513", JsonNestedText(513), nullptr},
        {"i_byte_order_mark", "\xEF\xBB\xBF{\"v\":1}", nullptr},
        // Beyond the double range: the infinity of the sign, as decided.
        {"i_number_huge_exponent", "{\"v\":1e400}", "inf"},
        {"i_number_tiny_exponent", "{\"v\":1e-400}", "0.000000"},
        {"i_number_past_uint64", "{\"v\":18446744073709551616}", "18446744073709551616.000000"},
    };
}
