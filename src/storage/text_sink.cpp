/*
 * Gathers small pieces in one buffer and hands large ones straight to the output, until a refusal
 * sets m_failed for good. Finish must come last, as no destructor hands on the rest.
 */
#include "storage/text_sink.h"

#include <utility>

TextSink::TextSink(Output output) : m_output(std::move(output))
{
    m_buffer.reserve(Capacity);
}

void TextSink::Put(std::string_view text)
{
    if (m_buffer.size() + text.size() < Capacity)
    {
        m_buffer.append(text);
        return;
    }
    // Goes first so that the output gets the bytes in order.
    Drain();
    // A large note goes on as it is, without a pass through the buffer.
    if (text.size() >= Capacity)
        m_failed = m_failed || !m_output(text);
    else
        m_buffer.append(text);
}

void TextSink::Put(std::size_t count, char c)
{
    if (m_buffer.size() + count >= Capacity)
        Drain();
    m_buffer.append(count, c);
}

void TextSink::Drain()
{
    if (!m_failed && !m_buffer.empty())
        m_failed = !m_output(m_buffer);
    m_buffer.clear();
}

bool TextSink::Finish()
{
    Drain();
    return !m_failed;
}

TextSink::Output TextSink::AppendTo(std::string& text)
{
    // Refers to the string, which must outlive the sink.
    return [&text](std::string_view bytes) {
        text.append(bytes);
        return true;
    };
}
