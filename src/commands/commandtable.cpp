/*
 * Keeps the main window's commands in one table. Each entry holds an id, a caption, a tip text
 * with a long and a short part split by a line break, and the rule that decides when the command
 * is enabled. The view and look entries carry a further true. MainCommandTable builds the table
 * once on first use, and FindCommandSpec looks an id up in it. IsCommandEnabled turns an entry's
 * rule and a CommandState into enabled or not. WithoutMnemonic removes the & markers from a
 * caption.
 */
#include "commands/commandtable.h"

#include "commands/commandids.h"

namespace {

// Entries whose rule is R::Never stay disabled whatever the state, e.g. ID_FILE_SAVE, ID_EDIT_FIND
// or ID_BUTTON_SET_NET_ADDR. The look entries without a tip pass an empty QString.
std::vector<CommandEntry> BuildTable()
{
    using R = CommandRule;
    return {
        {ID_DB_CTRL_NEW, QStringLiteral("Создать новую базу данных"),
         QStringLiteral("Создать новую базу данных программы\nСоздать базу данных (Ctrl+N)"), R::Always},
        {ID_DB_CTRL_OPEN, QStringLiteral("Хранение данных"),
         QStringLiteral("Открыть существующую базу данных программы\nОткрыть базу данных"), R::Always},

        {ID_BUTTON_READ_CUR, QStringLiteral("Считать"),
         QStringLiteral("Считать из прибора данные активной страницы\nСчитать (Ctrl+R)"), R::DbOpenActiveDoc},
        {ID_BUTTON_READ_CUR_PAR, QStringLiteral("Считать текущие данные"),
         QStringLiteral("Считать из прибора текущие значения параметров\nСчитать текущие данные"), R::Always},
        {ID_BUTTON_READ_ARCH_H, QStringLiteral("Считать часовой архив"),
         QStringLiteral("Считать из прибора часовой архив за выбранный период\nСчитать часовой архив"), R::Always},
        {ID_BUTTON_READ_PARAM, QStringLiteral("Считать параметры прибора"),
         QStringLiteral("Считать из прибора параметры настройки\nСчитать параметры прибора"), R::Always},
        {ID_BUTTON_READ_ALL, QStringLiteral("Считать всё"),
         QStringLiteral("Считать из прибора текущие данные, часовой архив и параметры\nСчитать всё"), R::DbOpenHasDevices},
        {ID_BUTTON_SET_DIAP_RD, QStringLiteral("Установить даты чтения"),
         QStringLiteral("Установить период чтения часового архива\nУстановить даты чтения"), R::Never},
        {ID_BUTTON_WRITE_CUR, QStringLiteral("Записать"),
         QStringLiteral("Записать изменённые параметры в прибор\nЗаписать"), R::DbOpenCanWrite},
        {ID_BUTTON_PARAM_HISTORY, QStringLiteral("История настроек"),
         QStringLiteral("Показать сохранённые наборы настроек прибора и их различия\nИстория настроек"), R::DbOpenActiveDoc},
        {ID_BUTTON_VISIT_REPORT, QStringLiteral("Отчёт о посещении"),
         QStringLiteral("Сохранить отчёт о посещении прибора в PDF и HTML\nОтчёт о посещении"), R::DbOpenActiveDoc},
        {ID_FILE_SAVE_CUR, QStringLiteral("Сохранить"),
         QStringLiteral("Сохранить считанные данные в файл отчёта\nСохранить считанные данные в файле"), R::DbOpenCanExport},

        {ID_BUTTON_TIME_SYNC, QStringLiteral("Синхронизировать время"),
         QStringLiteral("Скорректировать часы прибора по часам компьютера\nКорректировка времени в пределах одного часа не более ± 30 мин"), R::DbOpenActiveDoc},
        {ID_BUTTON_TIME_SYNC_FULL, QStringLiteral("Полная установка даты и времени"),
         QStringLiteral("Установить в приборе заданные дату и время\nПолная установка даты и времени"), R::DbOpenActiveDoc},
        {ID_BUTTON_SET_NET_ADDR, QStringLiteral("Установить сетевой адрес"),
         QStringLiteral("Установить новый сетевой адрес прибора\nУстановить сетевой адрес"), R::Never},
        {ID_BUTTON_SET_PARAM_COM, QStringLiteral("Установить параметры порта связи"),
         QStringLiteral("Установить в приборе параметры порта связи\nУстановить параметры порта связи"), R::Never},
        {ID_BUTTON_SET_PARAM_COM_STD, QStringLiteral("Установить стандартные параметры порта связи"),
         QStringLiteral("Установить в приборе стандартные параметры порта связи\nУстановить стандартные параметры порта связи"), R::Never},
        {ID_BUTTON_CTRL_FLAP, QStringLiteral("Управление движением клапана"),
         QStringLiteral("Открыть, закрыть или остановить клапан прибора вручную\nУправление движением клапана"), R::DbOpenActiveNotValveless},
        {ID_BUTTON_CHECK_STAT_DEV, QStringLiteral("Проверить состояние приборов"),
         QStringLiteral("Проверить наличие ошибок и неисправностей в приборах\nПроверить состояние приборов"), R::DbOpenHasDevices},
        {ID_NET_CHECK_LINK, QStringLiteral("Проверить связь"),
         QStringLiteral("Проверить связь с каждым прибором выбранной сети\nПроверить связь"), R::DbOpenNetSelected},
        {ID_NET_SCAN, QStringLiteral("Поиск приборов..."),
         QStringLiteral("Найти приборы на линии выбранной сети: адреса, скорость, паритет и режим\nПоиск приборов"),
         R::DbOpenNetSelected},

        {ID_VIEW_TREEOBJCTRL, QStringLiteral("Панель объектов управления"),
         QStringLiteral("Показать или скрыть панель объектов управления\nПанель объектов управления"), R::Always, true},
        {ID_VIEW_OUTPUTWND, QStringLiteral("Панель сообщений"),
         QStringLiteral("Показать или скрыть панель сообщений\nПанель сообщений"), R::Always, true},
        {ID_VIEW_STATUS_BAR, QStringLiteral("Строка состояния"),
         QStringLiteral("Показать или скрыть строку состояния\nСтрока состояния"), R::Always, true},

        {ID_VIEW_APPLOOK_WIN_2000, QStringLiteral("Классический"), QString(), R::Always, true},
        {ID_VIEW_APPLOOK_OFF_XP, QStringLiteral("Office XP"), QString(), R::Always, true},
        {ID_VIEW_APPLOOK_WIN_XP, QStringLiteral("Windows XP"), QString(), R::Always, true},
        {ID_VIEW_APPLOOK_OFF_2003, QStringLiteral("Office 2003"), QString(), R::Always, true},
        {ID_VIEW_APPLOOK_VS_2005, QStringLiteral("Visual Studio 2005"), QString(), R::Always, true},
        {ID_VIEW_APPLOOK_VS_2008, QStringLiteral("Visual Studio 2008"), QString(), R::Always, true},
        {ID_VIEW_APPLOOK_OFF_2007_BLUE, QStringLiteral("Office 2007 (синий стиль)"),
         QStringLiteral("Включить синий стиль оформления\nСиний стиль"), R::Always, true},
        {ID_VIEW_APPLOOK_OFF_2007_BLACK, QStringLiteral("Office 2007 (черный стиль)"),
         QStringLiteral("Включить тёмный стиль оформления\nЧерный стиль"), R::Always, true},
        {ID_VIEW_APPLOOK_OFF_2007_SILVER, QStringLiteral("Office 2007 (серебристый стиль)"),
         QStringLiteral("Включить серебристый стиль оформления\nСеребристый стиль"), R::Always, true},
        {ID_VIEW_APPLOOK_OFF_2007_AQUA, QStringLiteral("Office 2007 (стиль морской волны)"),
         QStringLiteral("Включить стиль оформления цвета морской волны\nСтиль морской волны"), R::Always, true},
        {ID_VIEW_APPLOOK_WINDOWS_7, QStringLiteral("Windows 7"),
         QStringLiteral("Включить стиль оформления операционной системы\nWindows 7"), R::Always, true},

        {ID_WINDOW_MANAGER, QStringLiteral("Окна"),
         QStringLiteral("Управление открытыми окнами устройств\n&Окна..."), R::Always},
        {ID_WINDOW_NEW, QStringLiteral("&Новое окно"),
         QStringLiteral("Открыть ещё одно окно активного документа\nНовое окно"), R::Never},
        {ID_APP_ABOUT, QStringLiteral("О программе"),
         QStringLiteral("Вывод сведений о программе, ее версии и авторских правах\nО программе (Alt+O)"), R::Always},
        {ID_APP_EXIT, QStringLiteral("В&ыход"),
         QStringLiteral("Завершение работы приложения\nВыход"), R::Always},
        {ID_FILE_NEW, QStringLiteral("Создать"), QStringLiteral("Создать новый документ\nСоздать"), R::Never},
        {ID_FILE_OPEN, QStringLiteral("Открыть"), QStringLiteral("Открыть существующий документ\nОткрыть"), R::Never},
        {ID_FILE_CLOSE, QStringLiteral("&Закрыть"),
         QStringLiteral("Закрыть окно активного устройства\nЗакрыть"), R::ActiveDoc},
        {ID_FILE_SAVE, QStringLiteral("Сохранить"),
         QStringLiteral("Сохранить активный документ\nСохранить"), R::Never},
        {ID_FILE_PRINT_DIRECT, QStringLiteral("Быстрая печать"),
         QStringLiteral("Печать активной страницы на принтере по умолчанию\nБыстрая печать"), R::ActiveDoc},
        {ID_EDIT_COPY, QStringLiteral("Копировать"),
         QStringLiteral("Копировать выделенные данные в буфер обмена\nКопировать"), R::ActiveDoc},
        {ID_EDIT_FIND, QStringLiteral("Найти..."), QStringLiteral("Найти текст\nНайти"), R::Never},
        {ID_EDIT_REPEAT, QStringLiteral("Найти далее"),
         QStringLiteral("Повторить последнее действие\nНайти далее"), R::Never},
    };
}

} // namespace

const std::vector<CommandEntry>& MainCommandTable()
{
    // The function-local static is built on the first call only, with initialization that C++
    // makes thread-safe. It lives until the program ends, so pointers returned by FindCommandSpec
    // stay valid.
    static const std::vector<CommandEntry> table = BuildTable();
    return table;
}

const CommandEntry* FindCommandSpec(int id)
{
    // This is a linear search that returns the first entry with the id. An id that is not in the
    // table, such as ID_FILE_PRINT_PREVIEW or any ID_OBJ_ id, gives nullptr.
    for (const CommandEntry& entry : MainCommandTable())
        if (entry.id == id)
            return &entry;
    return nullptr;
}

bool IsCommandEnabled(CommandRule rule, const CommandState& state)
{
    // The valve rule disables the command only for a model value of 7; any other activeModel
    // passes once a database is open and a document is active.
    constexpr int kModelWithoutValveCommand = 7;
    switch (rule) {
    case CommandRule::Always:
        return true;
    case CommandRule::Never:
        return false;
    // Every rule named DbOpen requires an open database, and most of them also require an active
    // document.
    case CommandRule::DbOpenActiveDoc:
        return state.dbOpen && state.activeDoc;
    case CommandRule::DbOpenCanWrite:
        return state.dbOpen && state.activeDoc && state.canWriteParam;
    case CommandRule::DbOpenCanExport:
        return state.dbOpen && state.activeDoc && state.canExport;
    case CommandRule::DbOpenActiveNotValveless:
        return state.dbOpen && state.activeDoc && state.activeModel != kModelWithoutValveCommand;
    // This rule needs no active document, only a device count above zero; a count of 0 or less
    // disables it.
    case CommandRule::DbOpenHasDevices:
        return state.dbOpen && state.deviceCount > 0;
    // This rule ignores whether a database is open.
    case CommandRule::ActiveDoc:
        return state.activeDoc;
    case CommandRule::DbOpenNetSelected:
        // A selected network id of 0 or less disables the command.
        return state.dbOpen && state.selectedNet > 0;
    }
    // This is reached only for a rule value outside the enumerators, and such a value disables the
    // command.
    return false;
}

QString WithoutMnemonic(const QString& text)
{
    QString shown;
    // The result can never be longer than the input, so reserving the input's size avoids growing
    // the string again.
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The ++i runs only when the character is &, because && short-circuits. It skips the & and
        // keeps the next character as it is, so "В&ыход" gives "Выход" and "&&" gives "&". A
        // trailing & is simply dropped.
        if (text.at(i) == u'&' && ++i >= text.size())
            break;
        shown += text.at(i);
    }
    return shown;
}
