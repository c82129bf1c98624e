/*
 * Holds an action unit's two settings, its parameters and four texts, and writes them as one ACTN
 * record. Copying clones each parameter, so two units never share one. Write runs the whole record
 * inside an error level named by the action-settings message.
 */
#include "script/ZVActionUnit.h"

#include "script/ErrorChain.h"
#include "script/Messages.h"
#include "script/WriteHelpers.h"
#include "script/ZVStream.h"

ZVActionUnit::ZVActionUnit(const ZVActionUnit& other)
    : ZVScriptObject(other),
      m_unitValue1(other.m_unitValue1),
      m_unitValue2(other.m_unitValue2),
      m_texts{other.m_texts[0], other.m_texts[1], other.m_texts[2], other.m_texts[3]}
{
    m_params.reserve(other.m_params.size());
    for (const auto& param : other.m_params) {
        m_params.push_back(std::make_unique<ZVActionParam>(*param));
    }
}

ZVActionUnit& ZVActionUnit::operator=(const ZVActionUnit& other)
{
    if (&other != this) {
        // The full copy is built before this unit changes, so if cloning a parameter throws, this
        // unit keeps its old contents.
        ZVActionUnit copy(other);
        ZVScriptObject::operator=(other);
        m_unitValue1 = copy.m_unitValue1;
        m_unitValue2 = copy.m_unitValue2;
        m_params = std::move(copy.m_params);
        for (int i = 0; i < 4; ++i) {
            m_texts[i] = copy.m_texts[i];
        }
    }
    return *this;
}

void ZVActionUnit::Write(ZVStream& stream)
{
    // A unit without parameters writes nothing at all, not even the tag.
    if (m_params.empty()) {
        return;
    }
    script::WriteLevel([] { return std::u16string_view(script::msg::kActionSettings); }, [&] {
        // The count is checked before the tag goes out, so more than 65535 parameters raises
        // without starting the record.
        const std::uint16_t count = script::CheckedCount(m_params.size());
        stream.WriteTag('A', 'C', 'T', 'N');
        stream.WriteInt16(m_unitValue1);
        stream.WriteUInt16(m_unitValue2);
        stream.WriteUInt16(count);
        for (const auto& param : m_params) {
            param->Write(stream);
        }
        // The texts follow the parameters in the order of their numbers, 10 to 13.
        for (const ZVString& text : m_texts) {
            script::WriteText(stream, text);
        }
    });
}

void ZVActionUnit::AddParam(const ZVActionParam& param)
{
    m_params.push_back(std::make_unique<ZVActionParam>(param));
}

void ZVActionUnit::ClearParams()
{
    m_params.clear();
}

void ZVActionUnit::SetUnitValue1(std::int16_t value)
{
    m_unitValue1 = value;
}

void ZVActionUnit::SetUnitValue2(std::uint16_t value)
{
    m_unitValue2 = value;
}

void ZVActionUnit::SetText(int number, const char16_t* text)
{
    // Number 10 maps to slot 0 and 13 to slot 3, so 12 sets the third text.
    if (number >= 10 && number <= 13) {
        m_texts[number - 10].Assign(text);
    }
}

const ZVString& ZVActionUnit::GetText(int number) const
{
    // A number outside 10 to 13 gets a shared static empty string instead of an error.
    static const ZVString empty;
    return number >= 10 && number <= 13 ? m_texts[number - 10] : empty;
}
