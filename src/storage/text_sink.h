#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

/// Where an export's text goes as it is made: gathered into a large buffer
/// and handed on a buffer at a time, so that a large export is never held
/// whole in memory and costs few system calls. Once the output has failed,
/// whatever follows is let go.
class TextSink
{
public:
    /// Takes the next bytes; false when they could not be written.
    using Output = std::function<bool(std::string_view bytes)>;

    explicit TextSink(Output output);
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;

    void Put(char c)
    {
        m_buffer.push_back(c);
        if (m_buffer.size() >= Capacity)
            Drain();
    }
    void Put(std::string_view text);
    void Put(std::size_t count, char c);

    /// Hands on what is still gathered; false when any of it, now or
    /// before, could not be written.
    bool Finish();

    /// A sink that appends to text, for exports kept in memory.
    static Output AppendTo(std::string& text);

private:
    static constexpr std::size_t Capacity = 1 << 20;

    void Drain();

    Output m_output;
    std::string m_buffer;
    bool m_failed = false;
};
