/*
 * Holds the tables that explain the number and date-time format languages, and turns a table into
 * help text. Each entry pairs a specifier with an example format and the result of that example on
 * one fixed sample value per language. The results are stored as text, while the two Apply
 * functions run the formatters on the same samples, so a change to a sample or a formatter has to
 * be carried into the tables by hand.
 */
#include "engine/annotation/FormatSpecifiers.h"

#include "platform/DateTime.h"

namespace cvp {

// The stored date-time results depend on this moment: 1 January 2013 is a Tuesday, and its
// one-digit day and month show what the leading zero of dd and mm adds.
double SpecifierSampleDateTime() { return EncodeDateTime({2013, 1, 1, 12, 34, 56, 0}); }

const std::vector<TFormatSpecifier>& NumberFormatSpecifiers() {
    // Built on the first call and then kept, so callers may hold the reference. The results assume
    // "." and "," as separators: 12345.678 under "#,##0.0" gives 12,345.7.
    static const std::vector<TFormatSpecifier> list{
        {"0", "цифра; на месте недостающей выводится 0", "00000000", "00012346"},
        {"#", "цифра; выводится, только если значима", "#", "12346"},
        {".", "десятичный разделитель; цифры после него задают число знаков", "0.00", "12345.68"},
        {",", "разделение тысяч в целой части", "#,##0.0", "12,345.7"},
        {"E+", "экспонента со знаком; нули после неё задают наименьшее число её цифр", "0.00E+00", "1.23E+04"},
        {"E-", "экспонента, знак только у отрицательной", "0.00E-00", "1.23E04"},
        {"e+", "то же строчной буквой", "0.0e+0", "1.2e+4"},
        {"e-", "то же строчной буквой, знак только у отрицательной", "0.0e-0", "1.2e4"},
        {"\"...\" '...'", "текст в кавычках выводится как есть", "0 \"мм\"", "12346 мм"},
        {";", "разделитель разделов: положительные; отрицательные; ноль", "0;(0);-", "12346"},
    };
    return list;
}

const std::vector<TFormatSpecifier>& DateTimeFormatSpecifiers() {
    static const std::vector<TFormatSpecifier> list{
        {"d", "день без ведущего нуля", "d", "1"},
        {"dd", "день, 2 цифры", "dd", "01"},
        {"ddd", "день недели сокращённо", "ddd", "Tue"},
        {"dddd", "день недели", "dddd", "Tuesday"},
        {"m", "месяц без ведущего нуля", "m", "1"},
        {"mm", "месяц, 2 цифры", "mm", "01"},
        {"mmm", "название месяца сокращённо", "mmm", "Jan"},
        {"mmmm", "название месяца", "mmmm", "January"},
        {"yy", "год, 2 цифры", "yy", "13"},
        {"yyyy", "год, 4 цифры", "yyyy", "2013"},
        {"h", "час без ведущего нуля", "h", "12"},
        {"hh", "час, 2 цифры", "hh", "12"},
        {"n", "минуты без ведущего нуля", "n", "34"},
        {"nn", "минуты, 2 цифры", "nn", "34"},
        {"h:m", "m, mm сразу после часа означают минуты", "h:mm", "12:34"},
        {"s", "секунды без ведущего нуля", "s", "56"},
        {"ss", "секунды, 2 цифры", "ss", "56"},
        {"am/pm", "12-часовое время с am или pm в том же регистре, что в формате", "h am/pm", "12 pm"},
        {"a/p", "12-часовое время с a или p", "h a/p", "12 p"},
        {"/", "разделитель даты", "dd/mm/yyyy", "01/01/2013"},
        {":", "разделитель времени", "hh:nn:ss", "12:34:56"},
        {"\"...\" '...'", "текст в кавычках выводится как есть", "yyyy \"г.\"", "2013 г."},
    };
    return list;
}

std::string SpecifiersHelpText(const std::vector<TFormatSpecifier>& specifiers) {
    // The parentheses choose the constructor that takes a count and a character; braces would make
    // a string of two characters.
    const std::string dashes(40, '-');
    std::string text = "Спецификаторы:\n" + dashes + "\n";
    for (const TFormatSpecifier& s : specifiers) {
        text += s.Specifier + "   " + s.Meaning + "\n";
        text += "   " + s.Example + "  ->  " + s.Result + "\n";
        text += dashes + "\n";
    }
    return text;
}

std::string ApplyNumberExample(const std::string& format, const TValueFormatLocale& fs) {
    return FormatFloat(format, SpecifierSampleNumber, fs);
}

std::string ApplyDateTimeExample(const std::string& format, const TValueFormatLocale& fs) {
    return FormatDateTime(format, SpecifierSampleDateTime(), fs);
}

}  // namespace cvp
